// The result pool beside the conversation: choosing among the papers found, and sending them on.

import { ArrowUpDown, FlaskConical, FolderPlus, LibraryBig, Presentation, SearchX, Waypoints } from "lucide-react";
import { useMemo, useState } from "react";
import { useCanSend, useMessages } from "@/agent/hooks";
import { spokenText } from "@/agent/model/messages";
import { Banner, Button, Checkbox, EmptyState, IconButton, Menu, SearchInput, Toolbar, VirtualList } from "@/ui";
import { useExploration } from "./exploration";
import { PaperCard, type Mark } from "./PaperCard";
import { filterPool, POOL_ORDERS, type PoolPaper } from "./pool";

export function PoolPanel({ pool, silent }: { pool: PoolPaper[]; silent: string[] }) {
  const [marks, setMarks] = useState<Record<string, Mark | undefined>>({});
  const [query, setQuery] = useState("");
  const [order, setOrder] = useState<(typeof POOL_ORDERS)[keyof typeof POOL_ORDERS]>(POOL_ORDERS.arrival);
  const messages = useMessages();
  const answers = useMemo(() => messages.map(spokenText).join(), [messages]);
  const shown = useMemo(() => filterPool(pool, query).sort(order.compare), [pool, query, order]);
  const marked = (mark: Mark) => pool.filter(({ id }) => marks[id] === mark);
  const selectable = shown.filter(({ id }) => marks[id] !== "unrelated");
  const selected = marked("selected");
  const allSelected = selectable.length > 0 && selectable.every(({ id }) => marks[id]);
  const setMark = (papers: PoolPaper[], mark: Mark | undefined) =>
    setMarks({ ...marks, ...Object.fromEntries(papers.map(({ id }) => [id, mark])) });
  const orders = Object.values(POOL_ORDERS).map((choice) => ({
    label: choice.label,
    checked: choice === order,
    onSelect: () => setOrder(choice),
  }));

  return (
    <section aria-label="候选文献池" className="flex min-h-0 flex-1 flex-col bg-canvas">
      <Toolbar className="pl-3">
        <h2 className="mr-2 shrink-0 font-medium">
          候选文献 <span className="font-normal text-faint tabular-nums">{pool.length}</span>
        </h2>
        <SearchInput placeholder="筛选题名、作者或摘要" value={query} onChange={setQuery} />
        <Menu align="end" items={orders}>
          <IconButton icon={ArrowUpDown} label="排序" />
        </Menu>
      </Toolbar>
      {silent.length > 0 && (
        <Banner tone="warning" flush>
          以下来源未能返回结果：{silent.join("、")}
        </Banner>
      )}
      {shown.length === 0 ? (
        <EmptyState icon={SearchX} title="没有符合筛选的文献" />
      ) : (
        <VirtualList items={shown} itemKey={(paper) => paper.id} rowHeight={140} measured className="pb-2">
          {(paper) => (
            <PaperCard
              paper={paper}
              cited={paper.links.some((link) => answers.includes(link))}
              mark={marks[paper.id]}
              onMark={(mark) => setMark([paper], mark)}
            />
          )}
        </VirtualList>
      )}
      <footer className="grid grid-cols-2 gap-2 border-t bg-surface p-3 pt-2">
        <Checkbox
          label={selected.length > 0 ? `已选 ${selected.length} 篇` : "全选"}
          className="col-span-2 h-6 text-xs text-muted"
          checked={allSelected || (selected.length > 0 && "indeterminate")}
          onChange={() => (allSelected ? setMark(selected, undefined) : setMark(selectable, "selected"))}
        />
        <Actions selected={selected} unrelated={marked("unrelated")} />
      </footer>
    </section>
  );
}

function Actions({ selected, unrelated }: { selected: PoolPaper[]; unrelated: PoolPaper[] }) {
  const exploration = useExploration();
  const canSend = useCanSend();
  const [storing, setStoring] = useState(false);
  const store = (action: "addToLibrary" | "addToProject" | "sendToWorkshop" | "sendToSlides") => ({
    disabled: storing || selected.length === 0,
    async onClick() {
      setStoring(true);
      await exploration[action](selected);
      setStoring(false);
    },
  });
  return (
    <>
      <Button icon={LibraryBig} {...store("addToLibrary")}>
        加入文献库
      </Button>
      <Button icon={FolderPlus} {...store("addToProject")}>
        加入项目
      </Button>
      <Button icon={Waypoints} disabled={!canSend} onClick={() => exploration.snowball(selected, unrelated)}>
        追踪引文
      </Button>
      <Button icon={Presentation} {...store("sendToSlides")}>
        做成 PPT
      </Button>
      <Button variant="primary" icon={FlaskConical} className="col-span-2" {...store("sendToWorkshop")}>
        送入论文工坊
      </Button>
    </>
  );
}
