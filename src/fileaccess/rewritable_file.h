#pragma once
// A file kept open and written over in place: no new file, no rename, so a
// rewrite costs a copy into the kernel's cache and nothing more, however
// often it comes. Flushing it to the disk is a separate, later step.

#include <string>
#include <string_view>
#include <vector>

namespace mkt {

class RewritableFile {
 public:
  RewritableFile() = default;
  ~RewritableFile();
  RewritableFile(RewritableFile&& other) noexcept;
  RewritableFile& operator=(RewritableFile&& other) noexcept;
  RewritableFile(const RewritableFile&) = delete;
  RewritableFile& operator=(const RewritableFile&) = delete;

  // Opens path for writing, creating it (mode 0600, O_EXCL) when missing. Only
  // a regular file of the user's that grants others nothing is opened, never
  // through a symbolic link; anything else is 75. 0 or a failure code.
  [[nodiscard]] int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // The file becomes exactly these pieces, one after another, in one call.
  [[nodiscard]] int Rewrite(const std::vector<std::string_view>& pieces);
  // The bytes go after what the file holds, in one call.
  [[nodiscard]] int Append(std::string_view bytes);
  // Waits until what was written is on the disk.
  [[nodiscard]] int Sync();
  void Close();

 private:
  int fd_ = -1;
  long long size_ = 0;  // bytes in the file, as last written
};

// Renames from to to, replacing to. 0 or a failure code.
[[nodiscard]] int RenameFile(const std::string& from, const std::string& to);

// When the file was last written, as local "mm-dd-yyyy hh:mm:ss"; empty when
// it cannot be looked at.
std::string ModifiedTimeText(const std::string& path);
// The same in nanoseconds since 1970, for putting files in order; 0 when it
// cannot be looked at.
long long ModifiedTimeOf(const std::string& path);

// Text no other running program has: the process number and the time.
std::string ProcessStamp();

}  // namespace mkt
