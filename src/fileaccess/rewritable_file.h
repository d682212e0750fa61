#pragma once
// A file kept open and written over in place: no new file, no rename, so a
// rewrite costs a copy into the kernel's cache and nothing more, however
// often it comes. Flushing it to the disk is a separate, later step; after
// it, the pages after the file's end are made ready on the disk and mapped,
// so the appends until the next flush are stores into the kernel's cache
// with no call to the system. The file may then end in zero bytes after
// what was written: a reader must take its end from what it holds.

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
  // The bytes go after what was written, through the mapped pages when
  // they hold them, else in one call.
  [[nodiscard]] int Append(std::string_view bytes);
  // Waits until what was written is on the disk, then makes the next
  // appends stores (MapTail).
  [[nodiscard]] int Sync();
  // The pages from the one the file's end is in get their room on the disk
  // (so a store into them never finds the disk full) and are mapped, the
  // first one touched, so the appends up to the next flush are stores with
  // no call to the system and no fault. Where either fails, appends are
  // written as calls.
  void MapTail();
  void Close();

 private:
  void Touch();
  void Unmap();

  int fd_ = -1;
  long long size_ = 0;      // bytes written, the file's end for its reader
  long long fileSize_ = 0;  // the file's size, with the pages made ready
  char* tail_ = nullptr;    // the mapped pages from tailStart_, or none
  long long tailStart_ = 0;
};

// When name in the folder was last written, as local "mm-dd-yyyy hh:mm:ss";
// empty when it cannot be looked at.
std::string ModifiedTimeText(const Folder& folder, const std::string& name);

// Text no other running program has: the process number and the time.
std::string ProcessStamp();

}  // namespace mkt
