// Naming a new paper and choosing where its folder goes.

import { useRef, useState } from "react";
import { LocationField } from "@/app/projects/LocationField";
import type { LatexTemplate } from "@/latex/templates/catalogue";
import { errorText } from "@/lib/errors";
import { Banner, Button, Dialog, Field, Input } from "@/ui";
import { createProjectFolder, startFromTemplate } from "../session/projects";

const UNTITLED = "未命名论文";

export function NewPaperDialog({ template, onClose }: { template: LatexTemplate; onClose: () => void }) {
  const [typedName, setTypedName] = useState("");
  const [parentDir, setParentDir] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // After a failed download the folder is there already, and a second try has to use it.
  const madeFolders = useRef(new Map<string, string>());

  async function create() {
    const name = typedName.trim() || UNTITLED;
    const place = JSON.stringify([parentDir, name]);
    setBusy(true);
    try {
      const path = madeFolders.current.get(place) ?? (await createProjectFolder(name, parentDir));
      madeFolders.current.set(place, path);
      await startFromTemplate(path, name, template);
      onClose();
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  }

  return (
    <Dialog
      title="新建论文"
      description={[`模板：${template.title}`, template.description].filter(Boolean).join("\n")}
      onClose={onClose}
      onSubmit={create}
      footer={
        <>
          <Button onClick={onClose}>取消</Button>
          <Button type="submit" variant="primary" busy={busy}>
            创建
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <Field label="论文名称">
          <Input value={typedName} placeholder={UNTITLED} onChange={({ target }) => setTypedName(target.value)} />
        </Field>
        <LocationField parentDir={parentDir} onChange={setParentDir} />
        {error && <Banner tone="danger">{error}</Banner>}
      </div>
    </Dialog>
  );
}
