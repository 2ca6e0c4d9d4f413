import { Button, type ButtonProps } from "@/ui";
import { hideDialog } from "../view";

/** The end of a dialog's footer: cancel, and the submit button that the properties describe. */
export function FormButtons(submit: ButtonProps) {
  return (
    <>
      <Button onClick={hideDialog}>取消</Button>
      <Button type="submit" variant="primary" {...submit} />
    </>
  );
}
