import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import * as host from "../host";
import { useLaunchedFiles } from "./useLaunchedFiles";

function Probe({ openPath }: { openPath: (path: string) => Promise<void> }) {
  useLaunchedFiles(openPath);
  return null;
}

/** A host double with a queue of waiting paths and an event channel. */
function hostWith(waiting: string[][]) {
  host.setTransport(async ({ cmd }) => {
    if (cmd === "launch:take_paths") return JSON.stringify(waiting.shift() ?? []);
    if (cmd === "event:listen") return "1";
    return "null";
  });
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => host.setTransport(null));

describe("files handed from outside", () => {
  it("opens the command line's files in order, each once the previous one is open", async () => {
    hostWith([["/a.md", "/b.md"]]);
    const events: string[] = [];
    const openPath = async (path: string) => {
      events.push(`start ${path}`);
      await Promise.resolve();
      events.push(`end ${path}`);
    };
    render(<Probe openPath={openPath} />);
    await settle();
    expect(events).toEqual(["start /a.md", "end /a.md", "start /b.md", "end /b.md"]);
  });

  it("takes the files of a later launch when the host says they are waiting", async () => {
    hostWith([[], ["/c.md"]]);
    const opened: string[] = [];
    render(<Probe openPath={async (path) => void opened.push(path)} />);
    await settle();
    expect(opened).toEqual([]);
    act(() => window.__PLUMETA_EVENTS__?.dispatch(host.OPEN_FILES_EVENT, null));
    await settle();
    expect(opened).toEqual(["/c.md"]);
  });

  it("opens nothing and stays quiet when the host cannot answer", async () => {
    host.setTransport(async ({ cmd }) => {
      if (cmd === "event:listen") return "1";
      throw "host bridge unavailable";
    });
    const opened: string[] = [];
    render(<Probe openPath={async (path) => void opened.push(path)} />);
    await settle();
    expect(opened).toEqual([]);
  });
});
