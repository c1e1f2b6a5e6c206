"""A small WebDriver client for the benchmarks that run inside WebKit.

Talks to WebKitWebDriver over HTTP; by default the browser is MiniBrowser,
started with --automation. Usage:

    import sys, os
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
    from webdriver import Session

    with Session(driver_url) as s:
        s.go(page_url)
        s.js("return 1 + 1")
"""
import base64
import json
import time
import urllib.request

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def call(base, method, path, body=None, timeout=600):
    """One WebDriver command; returns its "value"."""
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=timeout) as resp:
        return json.loads(resp.read() or b"null").get("value")


class Session:
    """One browser session; the driver may still be starting when it is made."""

    def __init__(self, driver, binary=MINIBROWSER, args=("--automation",), timeout=600, start_limit=10.0):
        self.driver = driver
        self.timeout = timeout
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": binary, "args": list(args)}}}}
        deadline = time.time() + start_limit
        while True:
            try:
                self.id = call(driver, "POST", "/session", caps, timeout)["sessionId"]
                break
            except Exception:
                if time.time() > deadline:
                    raise SystemExit("no WebDriver session")
                time.sleep(0.2)
        self.path = f"/session/{self.id}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def call(self, method, path="", body=None):
        """A command of this session; path is relative to it ("/url", "/screenshot"...)."""
        return call(self.driver, method, self.path + path, body, self.timeout)

    def js(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)})

    def go(self, url):
        self.call("POST", "/url", {"url": url})

    def resize(self, width, height):
        self.call("POST", "/window/rect", {"width": width, "height": height})

    def press(self, keys):
        """Presses and releases each key of keys (a string or a list of key values) in one action."""
        actions = []
        for key in keys:
            actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.call("POST", "/actions", {"actions": [{"type": "key", "id": "kb", "actions": actions}]})

    def click(self, selector):
        element = self.call("POST", "/element", {"using": "css selector", "value": selector})
        self.call("POST", f"/element/{list(element.values())[0]}/click", {})

    def screenshot(self, file):
        with open(file, "wb") as out:
            out.write(base64.b64decode(self.call("GET", "/screenshot")))

    def wait(self, script, limit=120, interval=0.2):
        """Runs script until it returns a truthy value, which it returns."""
        deadline = time.time() + limit
        while True:
            value = self.js(script)
            if value:
                return value
            if time.time() > deadline:
                raise SystemExit(f"timed out waiting for: {script}")
            time.sleep(interval)

    def close(self):
        try:
            self.call("DELETE")
        except Exception:
            pass
