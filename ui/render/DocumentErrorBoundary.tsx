import { Component, type ErrorInfo, type ReactNode } from "react";
import "./error-boundary.css";

export interface DocumentErrorBoundaryProps {
  /** What failed, as a noun phrase: "el documento". */
  area: string;
  onError?: (error: unknown, info: ErrorInfo) => void;
  children?: ReactNode;
}

interface BoundaryState {
  failed: boolean;
  error: unknown;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  try {
    return String(error);
  } catch {
    return "";
  }
}

/** Keeps an error thrown while rendering a document view inside that view. */
export class DocumentErrorBoundary extends Component<DocumentErrorBoundaryProps, BoundaryState> {
  override state: BoundaryState = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): BoundaryState {
    return { failed: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    this.props.onError?.(error, info);
  }

  private readonly retry = () => {
    this.setState({ failed: false, error: null });
  };

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="plumeta-error-panel" role="alert">
        <p className="plumeta-error-panel__title">Algo falló al mostrar {this.props.area}.</p>
        <p className="plumeta-error-panel__hint">
          El resto de Plumeta sigue funcionando. Puedes reintentar o cerrar el documento y volver a abrirlo.
        </p>
        <pre className="plumeta-error-panel__message">{messageOf(this.state.error)}</pre>
        <button type="button" className="plumeta-error-panel__retry" onClick={this.retry}>
          Reintentar
        </button>
      </div>
    );
  }
}
