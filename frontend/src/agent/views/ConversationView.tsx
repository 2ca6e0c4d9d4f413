// A whole conversation, for a stage to place. A session without messages shows the stage's invitation instead.

import type { LucideIcon } from "lucide-react";
import { cx } from "@/ui";
import { useConversation, useConversationState, useTranscript } from "../hooks";
import { isRunning } from "../sessions";
import { MessageBox, type MessageBoxProps } from "./MessageBox";
import { SessionBar, type SessionBarProps } from "./SessionBar";
import { TranscriptView } from "./TranscriptView";

export interface Invitation {
  heading: string;
  description: string;
  /** Each puts its `draft` into the message box. */
  suggestions: { icon: LucideIcon; title: string; draft: string }[];
}

interface ConversationViewProps {
  bar: SessionBarProps;
  box: MessageBoxProps;
  invitation: Invitation;
}

export function ConversationView({ bar, box, invitation }: ConversationViewProps) {
  const sessionId = useConversationState((state) => state.sessionId);
  const begun = useTranscript((transcript) => transcript.messages.length > 0 || isRunning(transcript));
  // The message box keeps its place in the tree, and so the focus, when the first message moves it down.
  return (
    <section aria-label="与智能体的对话" className="@container flex min-h-0 min-w-0 flex-1 flex-col">
      <SessionBar {...bar} />
      <div className={cx("flex min-h-0 flex-1 flex-col", !begun && "overflow-y-auto")}>
        {begun ? <TranscriptView key={sessionId} /> : <Heading {...invitation} />}
        <div className="mx-auto w-full max-w-3xl shrink-0 px-4 pb-4">
          <MessageBox {...box} />
        </div>
        {!begun && <Suggestions {...invitation} />}
      </div>
    </section>
  );
}

function Heading({ heading, description }: Invitation) {
  return (
    <header className="flex shrink-0 grow-2 flex-col items-center justify-end gap-2 px-6 py-6 text-center">
      <h1 className="font-serif text-2xl @xl:text-[32px] @xl:leading-11">{heading}</h1>
      <p className="max-w-xl text-muted">{description}</p>
    </header>
  );
}

function Suggestions({ suggestions }: Invitation) {
  const { store } = useConversation();
  return (
    <div className="mx-auto grid w-full max-w-3xl shrink-0 grow-3 content-start gap-2 px-4 pb-6 @xl:grid-cols-2">
      {suggestions.map(({ icon: Icon, title, draft }) => (
        <button
          key={title}
          type="button"
          onClick={() => store.setState({ draft })}
          className="flex min-w-0 gap-2.5 rounded-lg border px-3 py-2.5 text-left transition-colors hover:bg-hover"
        >
          <Icon className="mt-0.5 size-4 text-accent" />
          <span className="min-w-0">
            <span className="block font-medium">{title}</span>
            <span className="line-clamp-1 text-xs text-faint @xl:line-clamp-2">{draft}</span>
          </span>
        </button>
      ))}
    </div>
  );
}
