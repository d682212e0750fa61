#pragma once
// A file kept open and written over in place: no new file, no rename, so a
// rewrite costs a copy into the kernel's cache and nothing more, however
// often it comes. Flushing it to the disk is a separate, later step.

#include <string>
#include <string_view>
#include <vector>

namespace mkt {

class Folder;  // fileaccess/folder.h

class RewritableFile {
 public:
  RewritableFile() = default;
  ~RewritableFile();
  RewritableFile(RewritableFile&& other) noexcept;
  RewritableFile& operator=(RewritableFile&& other) noexcept;
  RewritableFile(const RewritableFile&) = delete;
  RewritableFile& operator=(const RewritableFile&) = delete;

  // Opens name in the folder for writing, creating it (mode 0600, O_EXCL)
  // when missing. Only a regular file of the user's that grants others
  // nothing is opened, never through a symbolic link; anything else is 75.
  // 0 or a failure code.
  [[nodiscard]] int Open(const Folder& folder, const std::string& name);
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

// When name in the folder was last written, as local "mm-dd-yyyy hh:mm:ss";
// empty when it cannot be looked at.
std::string ModifiedTimeText(const Folder& folder, const std::string& name);

// Text no other running program has: the process number and the time.
std::string ProcessStamp();

}  // namespace mkt
