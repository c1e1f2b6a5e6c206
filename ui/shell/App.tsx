// Root view. Until the full application shell lands this is a plain frame.
export function App() {
  return <div className="plumeta-app" style={{ height: "100%" }} />;
}
