"""The accessibility checker (axe-core, from npm, pinned by tests/web/package-lock.json and
installed by the ctest web_axe_install into the build) run inside a page the browser tests have
open: every rule of WCAG 2.0 and 2.1 at levels A and AA, and axe's best practices, must find
nothing. The game's picture is a canvas, which axe does not read; what is checked is the page's
own HTML: its landmarks, headings, labels and the contrast of its text."""

import os

AXE_FILE = os.path.join("node_modules", "axe-core", "axe.min.js")
RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"]
LARGEST_SCRIPT = 4 << 20  # axe.min.js is about half a megabyte

_source = {}


def axe_source(npm_dir):
    """axe-core's script from the folder npm installed it in; a clear failure when it is missing."""
    if npm_dir not in _source:
        path = os.path.join(npm_dir, AXE_FILE)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read(LARGEST_SCRIPT + 1)
        except OSError as e:
            raise AssertionError(f"no axe-core at {path} ({e.strerror}): the ctest web_axe_install puts it there "
                                 "(npm ci in tests/web's pinned lockfile)")
        if len(text) > LARGEST_SCRIPT:
            raise AssertionError(f"{path} is larger than {LARGEST_SCRIPT} bytes: not axe-core")
        _source[npm_dir] = text
    return _source[npm_dir]


def violations(page, npm_dir, what):
    """axe-core run in the page as it is now: a line for each rule it finds broken, naming the
    elements (none for a page that passes)."""
    if not page.evaluate("typeof axe !== 'undefined'"):
        page.evaluate(axe_source(npm_dir) + "\n;true")
    found = page.evaluate("""axe.run(document, { runOnly: { type: 'tag', values: %r }, resultTypes: ['violations'] })
        .then((r) => r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                                                nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ') + ': ' + n.failureSummary) })))"""
                          % RULES, timeout=120)
    return [f"{what}: axe-core finds {v['id']} ({v['impact']}: {v['help']}) at " + " | ".join(v["nodes"])
            for v in found]


def check_accessible(page, npm_dir, what, fail):
    """A failure (by the test's own `fail`) for each violation axe-core finds in the page now."""
    for line in violations(page, npm_dir, what):
        fail(line)
