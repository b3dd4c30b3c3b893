"""The layering check passes on the tree and fails, naming file and include, on a planted upward include,
on equipment/ used by console/, or on a program that includes the test doubles; tests may include them."""
import subprocess
import sys
import tempfile
from pathlib import Path

check = Path(sys.argv[1])
tree = Path(sys.argv[2])

result = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
assert result.returncode == 0, result.stderr

with tempfile.TemporaryDirectory() as folder:
    root = Path(folder)
    cases = {
        "equipment/labels.h": '#include "screen/draw_window.h"',
        "console/text_screen.h": '#include "app/session.h"',
        "console/terminal_frame.cpp": '#include "equipment/unit_tables.h"',
        "eqptool/csv.cpp": '#include "console/keyboard.h"',
        "editor/form.cpp": '#include "app/list_browser.h"',
        "tools/make_demo.cpp": '#include "testing/memory_files.h"',
        "app/main.cpp": '#include "testing/scripted_keyboard.h"',
        "testing/memory_files.h": '#include "app/session.h"',
    }
    allowed = {
        "screen/draw_window.cpp": '#include "equipment/labels.h"',
        "equipment/safe_save_test.cpp": '#include "testing/memory_files.h"',
        "console/console_test_support.h": '#include "testing/scripted_keyboard.h"',
        "testing/scripted_keyboard.h": '#include "console/keyboard.h"',
    }
    for path, line in {**cases, **allowed}.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(f'#include "{path.split("/")[0]}/own.h"\n#include "text/cp437.h"\n{line}\n')
    result = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
    assert result.returncode == 1, result
    for path, line in cases.items():
        assert f"{path}:3:" in result.stderr and line in result.stderr, (path, result.stderr)
    assert result.stderr.count("may not include") == len(cases), result.stderr
print("ok")
