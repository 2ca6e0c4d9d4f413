// Confines an error thrown while rendering to one stage, so that the others keep their state.

import { Component, type ReactNode } from "react";
import { errorText } from "@/lib/errors";
import { ErrorState } from "@/ui";

interface Props {
  stageName?: string;
  children: ReactNode;
}

interface State {
  message: string | null;
}

export class ErrorBoundary extends Component<Props, State> {
  override state: State = { message: null };

  static getDerivedStateFromError(error: unknown): State {
    return { message: errorText(error) || "发生未知运行时异常" };
  }

  override componentDidCatch(error: unknown) {
    console.error(`[${this.props.stageName ?? "页面"}]`, error);
  }

  override render() {
    const { stageName, children } = this.props;
    if (this.state.message === null) return children;
    return (
      <ErrorState
        title={stageName ? `${stageName}模块渲染异常` : "页面渲染异常"}
        message={
          <>
            <p>当前工作舱遇到未捕获的渲染错误，其他工作舱状态已隔离保护。您可以尝试重置恢复当前模块。</p>
            <p className="mt-3 line-clamp-6 rounded-md bg-danger-soft px-3 py-2 font-mono text-danger">
              {this.state.message}
            </p>
          </>
        }
        retryLabel="重试恢复"
        onRetry={() => this.setState({ message: null })}
      />
    );
  }
}
