#pragma once

#include <string>
#include <string_view>

// The hand-off file a program leaves for the program that started it ("Sel_WO.prm",
// "Sel_VP.prm"): the calling program may read it at any moment, also after this program was
// killed, so it never holds part of an answer.
//
// A write goes through a work file beside it, named after it with ".new" (".1.new", ".2.new"
// ... while another program is writing one), and passes these states:
//
//   STATE                              HAND-OFF FILE        WORK FILE
//   1 work file created and claimed    old bytes            empty, held by this process
//   2 bytes written, flushed, closed   old bytes            complete
//   3 renamed over the hand-off file   complete new bytes   gone
//
// A kill in state 1 or 2 leaves the old hand-off and a work file that no process holds; the
// next write in that folder removes it (it is abandoned) before it makes its own. The rename
// replaces a hand-off file whose name differs in letter case and keeps that name.
namespace toolkit {

// Writes `bytes` as the file `path` (Windows-1251) in the states above. A refusal of the
// operating system raises storage::DbfError naming the file; the work file is then removed and
// the old hand-off stays.
void writeHandOffFile(const std::string& path, std::string_view bytes);

// The work file of `path` with the given number (0: "NAME.new", n: "NAME.n.new").
std::string handOffWorkFile(const std::string& path, unsigned number);

}  // namespace toolkit
