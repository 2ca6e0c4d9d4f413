import { clsx } from "clsx";
import { Check, ChevronRight, type LucideIcon } from "lucide-react";
import { ContextMenu as ContextPrimitive, DropdownMenu as DropdownPrimitive } from "radix-ui";
import type { ReactElement } from "react";
import type { Side } from "./Tooltip";

export interface MenuItem {
  label: string;
  icon?: LucideIcon;
  /** Faint text at the right: a shortcut or a count. */
  hint?: string;
  checked?: boolean;
  danger?: boolean;
  disabled?: boolean;
  onSelect?: () => void;
  /** Makes the item a submenu. */
  items?: readonly MenuEntry[];
}

/** False, null and undefined are left out, so that an entry can be written `condition && { … }`. */
export type MenuEntry = MenuItem | { heading: string } | "separator" | false | null | undefined;

/** A function is called only when the menu opens. */
type MenuEntries = readonly MenuEntry[] | (() => readonly MenuEntry[]);
type Kit = typeof DropdownPrimitive | typeof ContextPrimitive;

const PANEL = "floating max-h-(--radix-popper-available-height) max-w-80 min-w-44 overflow-y-auto p-1";

function ItemContent({ item }: { item: MenuItem }) {
  return (
    <>
      {item.icon && <item.icon className={clsx("size-3.5", !item.danger && "text-muted")} />}
      <span className="flex-1 truncate">{item.label}</span>
      {item.hint && <span className="pl-3 text-xs text-faint">{item.hint}</span>}
      {item.checked && <Check className="size-3.5 text-accent" />}
      {item.items && <ChevronRight className="size-3.5 text-faint" />}
    </>
  );
}

function Item({ kit, item }: { kit: Kit; item: MenuItem }) {
  if (item.items) {
    return (
      <kit.Sub>
        <kit.SubTrigger disabled={item.disabled} className="menu-row">
          <ItemContent item={item} />
        </kit.SubTrigger>
        <kit.Portal>
          <kit.SubContent sideOffset={4} collisionPadding={8} className={PANEL}>
            <Entries kit={kit} entries={item.items} />
          </kit.SubContent>
        </kit.Portal>
      </kit.Sub>
    );
  }
  return (
    <kit.Item
      {...(item.checked !== undefined && { role: "menuitemcheckbox", "aria-checked": item.checked })}
      disabled={item.disabled}
      // The menu first hands the focus back, so that a dialog or field opened by the action keeps it.
      onSelect={() => setTimeout(() => item.onSelect?.())}
      className={clsx("menu-row", item.danger && "text-danger")}
    >
      <ItemContent item={item} />
    </kit.Item>
  );
}

function Entries({ kit, entries }: { kit: Kit; entries: MenuEntries }) {
  return (typeof entries === "function" ? entries() : entries).map((entry, index) => {
    if (!entry) return null;
    if (entry === "separator") return <kit.Separator key={index} className="-mx-1 my-1 h-px bg-line" />;
    if (!("heading" in entry)) return <Item key={index} kit={kit} item={entry} />;
    return (
      <kit.Label key={index} className="px-2 py-1 text-2xs font-medium text-faint">
        {entry.heading}
      </kit.Label>
    );
  });
}

/** Leaves the focus alone when the chosen action has already placed it. */
function keepPlacedFocus(event: Event) {
  if (document.activeElement !== document.body) event.preventDefault();
}

interface MenuProps {
  items: MenuEntries;
  align?: "start" | "center" | "end";
  side?: Side;
  /** The button that opens the menu. */
  children: ReactElement;
}

export function Menu({ items, align = "start", side, children }: MenuProps) {
  return (
    <DropdownPrimitive.Root modal={false}>
      <DropdownPrimitive.Trigger asChild>{children}</DropdownPrimitive.Trigger>
      <DropdownPrimitive.Portal>
        <DropdownPrimitive.Content
          align={align}
          side={side}
          sideOffset={4}
          collisionPadding={8}
          onCloseAutoFocus={keepPlacedFocus}
          className={PANEL}
        >
          <Entries kit={DropdownPrimitive} entries={items} />
        </DropdownPrimitive.Content>
      </DropdownPrimitive.Portal>
    </DropdownPrimitive.Root>
  );
}

/** Gives its one child a menu on the right mouse button. */
export function ContextMenu({ items, children }: Pick<MenuProps, "items" | "children">) {
  return (
    <ContextPrimitive.Root modal={false}>
      <ContextPrimitive.Trigger asChild>{children}</ContextPrimitive.Trigger>
      <ContextPrimitive.Portal>
        <ContextPrimitive.Content collisionPadding={8} onCloseAutoFocus={keepPlacedFocus} className={PANEL}>
          <Entries kit={ContextPrimitive} entries={items} />
        </ContextPrimitive.Content>
      </ContextPrimitive.Portal>
    </ContextPrimitive.Root>
  );
}
