#pragma once
// Writing the files a run produces (a screenshot, a trace, a recording) so that
// a failed write never leaves a file that looks complete: a disk that fills up,
// /dev/full or a file removed under us is an error with its reason.
#include <string>
#include <string_view>

namespace cc {

// Writes `bytes` as the whole content of `path`; returns "" on success, else the reason. A
// regular file (or a new one) is written beside its final name and renamed over it only once
// every byte is out, so a failure leaves the old file (or none). A link is followed and its
// target replaced; a device or pipe is written directly.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

// After a streamed write to `path` failed: removes the partial file (truncates it to nothing
// when reached through a link). Devices, pipes and directories are left alone.
void discardPartialFile(const std::string& path);

}  // namespace cc
