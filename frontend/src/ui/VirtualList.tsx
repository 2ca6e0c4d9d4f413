import { useVirtualizer } from "@tanstack/react-virtual";
import { clsx } from "clsx";
import { useImperativeHandle, useMemo, useRef, type ComponentProps, type ReactNode, type Ref } from "react";

export interface VirtualListHandle {
  scrollToIndex: (index: number) => void;
  focus: () => void;
}

interface VirtualListProps<Item> extends Omit<ComponentProps<"div">, "children" | "ref"> {
  items: readonly Item[];
  itemKey: (item: Item) => string | number;
  /** Every row's height, or with `measured` a first guess at it. */
  rowHeight: number;
  /** For rows that differ in height. Fixed rows are cheaper. */
  measured?: boolean;
  ref?: Ref<VirtualListHandle>;
  children: (item: Item, index: number) => ReactNode;
}

/** A scrolling list that renders only the rows in and near view. It fills the flex column it stands in. */
export function VirtualList<Item>(props: VirtualListProps<Item>) {
  const { items, itemKey, rowHeight, measured, ref, className, children, ...rest } = props;
  const scroller = useRef<HTMLDivElement>(null);
  // The virtualizer lays out anew when this function changes. Fixed rows need that only for a new height.
  const measuredItems = measured ? items : null;
  const getItemKey = useMemo(
    () => (index: number) => (measuredItems ? itemKey(measuredItems[index]!) : index),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [measuredItems, rowHeight],
  );
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    getItemKey,
    overscan: 6,
  });
  useImperativeHandle(ref, () => ({
    scrollToIndex: (index) => virtualizer.scrollToIndex(index),
    focus: () => scroller.current?.focus(),
  }));

  return (
    <div ref={scroller} className={clsx("min-h-0 flex-1 overflow-y-auto", className)} {...rest}>
      <div role="presentation" className="relative" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map(({ index, start }) => (
          <div
            key={itemKey(items[index]!)}
            role="presentation"
            data-index={index}
            ref={measured ? virtualizer.measureElement : undefined}
            className="absolute inset-x-0"
            style={{ top: start, height: measured ? undefined : rowHeight }}
          >
            {children(items[index]!, index)}
          </div>
        ))}
      </div>
    </div>
  );
}
