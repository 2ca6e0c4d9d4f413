import { createContext, use, type ComponentProps, type ReactNode } from "react";
import ReactMarkdown, { type Components, type ExtraProps } from "react-markdown";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import { CopyButton } from "../clipboard";
import { onDemand } from "../onDemand";
import type { MarkdownProps } from "./Markdown";
import { isMaths, normaliseMaths, textOf, wrapMatches } from "./syntax";

const Formula = onDemand(
  () => import("./Formula"),
  ({ tex }) => <span className="text-muted">{tex}</span>,
);

function CodeBlock({ code }: { code: string }) {
  return (
    <div className="prose-block group/code relative rounded-lg border bg-canvas">
      <pre className="overflow-x-auto px-3 py-2 font-mono text-xs leading-5">
        <code>{code}</code>
      </pre>
      <CopyButton
        text={code}
        label="复制代码"
        className="absolute top-1.5 right-1.5 bg-canvas opacity-0 group-hover/code:opacity-100 focus-visible:opacity-100"
      />
    </div>
  );
}

const Drawn = createContext<Pick<MarkdownProps, "marks" | "renderAnchor">>({});

/** One component for every set of marks: a new one would rebuild the marks, even under a pressed pointer. */
function Mark({ node }: ExtraProps): ReactNode {
  return use(Drawn).marks?.render(textOf(node));
}

/** Any but a web address would take the window away from the application. */
function Link({ href = "", children }: ComponentProps<"a">): ReactNode {
  const { renderAnchor } = use(Drawn);
  if (renderAnchor && href.startsWith("#")) return renderAnchor(href, children);
  if (!/^https?:\/\//i.test(href)) return <span title={href}>{children}</span>;
  return (
    <a href={href} title={href}>
      {children}
    </a>
  );
}

const COMPONENTS: Components = {
  a: Link,
  cite: Mark,
  pre({ node }) {
    const code = node?.children[0];
    if (code?.type === "element" && isMaths(code)) return <Formula tex={textOf(code)} display />;
    return <CodeBlock code={textOf(code).trimEnd()} />;
  },
  code: ({ node, children }) =>
    node && isMaths(node) ? <Formula tex={textOf(node)} display={false} /> : <code>{children}</code>,
  p({ node, children }) {
    // A formula that has a paragraph to itself is displayed, even when its dollar signs share its line.
    const [only, second] = node?.children ?? [];
    return only?.type === "element" && !second && isMaths(only) ? (
      <Formula tex={textOf(only)} display />
    ) : (
      <p>{children}</p>
    );
  },
  table: ({ children }) => (
    <div className="prose-block overflow-x-auto rounded-lg border">
      <table>{children}</table>
    </div>
  ),
  img: ({ alt }) => <span className="text-muted">[图片{alt && `：${alt}`}]</span>,
};

export default function Renderer({ text, marks, renderAnchor }: MarkdownProps) {
  return (
    <Drawn value={{ marks, renderAnchor }}>
      <ReactMarkdown
        remarkPlugins={[[remarkGfm, { singleTilde: false }], remarkMath]}
        rehypePlugins={marks ? [[wrapMatches, marks.pattern]] : []}
        components={COMPONENTS}
      >
        {normaliseMaths(text)}
      </ReactMarkdown>
    </Drawn>
  );
}
