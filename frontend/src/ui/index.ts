// The design system: every shared component, imported as "@/ui". It knows nothing of the core or of any stage.
// Colours and sizes come from styles/tokens.css; icons are lucide components, passed as `icon={Plus}`.

export { clsx as cx } from "clsx";
export { Attachment } from "./Attachment";
export { Badge, Kbd, StatusDot, type Tone } from "./Badge";
export { Button, IconButton, type ButtonProps } from "./Button";
export { Checkbox, Slider, Switch } from "./Choices";
export { CopyButton, copyText } from "./clipboard";
export { Composer } from "./Composer";
export { Dialog } from "./Dialog";
export { Disclosure } from "./Disclosure";
export { Field, Input, PasswordInput, SearchInput, Textarea } from "./Fields";
export { useIsDark, useLatest, useStickToBottom, useWidth } from "./hooks";
export { isComposing } from "./keyboard";
export { Logo } from "./Logo";
export { Markdown, type InlineMarks, type RenderAnchor } from "./markdown/Markdown";
export { ContextMenu, Menu, type MenuEntry, type MenuItem } from "./Menu";
export { afterFirstFrame, firstFrameDrawn, markFirstFrame } from "./firstFrame";
export { onDemand } from "./onDemand";
export { NavItem, SectionLabel, Toolbar, ToolbarDivider } from "./Panel";
export { Popover } from "./Popover";
export { Gauge, ProgressBar, Spinner } from "./Progress";
export { askText, confirm } from "./questions";
export { attempt, reportError } from "./report";
export { Select } from "./Select";
export { SidePane, SplitPane } from "./SplitPane";
export { Banner, EmptyState, ErrorState, LoadingState } from "./States";
export { SegmentedControl, Tabs, type TabOption } from "./Tabs";
export { Tooltip } from "./Tooltip";
export { toast, UiProvider } from "./UiProvider";
export { VirtualList, type VirtualListHandle } from "./VirtualList";
