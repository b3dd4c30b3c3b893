"""The file is read behind the title: the title is up first, and a read that fails there ends the program."""

import os
import shutil
import subprocess

import harness

TITLE = "KESTRAN EQUIPMENT EDITOR"

# Every read of more than 4,000 bytes (only the read of all the units, never the check's few) leaves a mark,
# waits a second, so that the terminal can be looked at, then fails as a disk with a bad sector would.
FAILING_READ = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>
static ssize_t Failing(int fd, void* data, size_t size, off_t offset, const char* name) {
  ssize_t (*real)(int, void*, size_t, off_t) = (ssize_t (*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, name);
  if (size <= 4000) return real(fd, data, size, offset);
  close(open(getenv("FAILED_READ_MARK"), O_CREAT | O_WRONLY, 0600));  /* the test knows the preload took */
  sleep(1);
  errno = EIO;
  return -1;
}
ssize_t pread(int fd, void* data, size_t size, off_t offset) { return Failing(fd, data, size, offset, "pread"); }
ssize_t pread64(int fd, void* data, size_t size, off_t offset) { return Failing(fd, data, size, offset, "pread64"); }
"""


def failing_read_library(tmp):
    """Builds the preloaded library that makes the read fail; skips where there is no C compiler."""
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None or not os.path.exists("/proc/self"):
        raise harness.Skip("no C compiler or no Linux to preload a failing read into the editor")
    source = tmp.path / "failing_read.c"
    source.write_text(FAILING_READ)
    library = tmp.path / "failing_read.so"
    subprocess.run([compiler, "-shared", "-fPIC", "-o", str(library), str(source), "-ldl"], check=True)
    return library


def test_a_read_that_fails_behind_the_title_ends_the_program_with_the_file_named(args):
    tmp = harness.TempDir()
    library = failing_read_library(tmp)
    work = tmp.path / "work"
    work.mkdir()
    demo = harness.make_demo(args, work / "DEMO.EQP", units=420, seed=1)
    before = demo.read_bytes()
    mark = tmp.path / "read failed"
    env = {"LD_PRELOAD": str(library), "FAILED_READ_MARK": str(mark),
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
    with harness.Session(args, ["DEMO.EQP"], cwd=work, env=env) as s:
        s.wait_for(lambda screen: screen.at(24, 26, len(TITLE)) == TITLE, what="the title, up before the read")
        s.wait_for(lambda screen: mark.exists() or TITLE not in "".join(screen.rows), what="the read", timeout=10)
        if not mark.exists():
            raise harness.Skip("the preloaded read did not take (a sanitizer's own read comes first)")
        status = s.exit_status(timeout=10)
        s.expect(status == 1, f"a failed read ended with status {status}, not 1")
        rows = [row.rstrip() for row in s.text()]
        s.expect("kestedit: DEMO.EQP: Input/output error" in rows, "the shell does not show the failure, the file named")
        s.expect_terminal_restored()
    harness.expect_file_bytes(demo, before)
    names = sorted(p.name for p in work.iterdir())
    if names != ["DEMO.EQP"]:
        raise harness.Failure(f"a failed read left {names} in the file's folder")


if __name__ == "__main__":
    harness.main([test_a_read_that_fails_behind_the_title_ends_the_program_with_the_file_named])
