/*
 * Reads and writes versioned binary records through a byte buffer in memory. Opening a file for
 * reading puts its first four bytes into the global ReadVersion, and that version selects the
 * FieldLayout by which DataRecord::Load places the bytes; Save uses WriteVersion in the same way.
 * A layout comes from running the class's RegisterFields once per version, and holds offsets
 * instead of addresses, so it fits every record of the class. Because opening resets ReadVersion,
 * a file's records have to be loaded before another file is opened. Errors gather in the
 * RecordFile and are judged at the end by LoadFile or CloseRecordFile.
 */
#include "records/record_base.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <typeindex>
#include <typeinfo>

#include "platform/path_layer.h"
#include "runtime/report_log.h"

DataVersion WriteVersion = 0;
DataVersion ReadVersion = 0;
int StripCR = 0;

// ---------------------------------------------------------------------------
// RecordFile

RecordFile::~RecordFile() = default;

bool RecordFile::CheckCancel() {
  if (cancelFlag_ && cancelFlag_->load(std::memory_order_relaxed)) {
    // Only the first sighting marks the file; cancelled_ then stays set, which lets LoadFile tell
    // a wanted stop from real damage.
    if (!cancelled_) {
      cancelled_ = true;
      MarkDamaged("cancelled");
    }
    return true;
  }
  return false;
}

void RecordFile::MarkDamaged(const char* reason) {
  // Later errors are often consequences of the first, so its reason is the one kept.
  if (!damaged_) damageReason_ = reason ? reason : "";
  damaged_ = true;
}

// The slow path of ReadBytes, taken for short, cancelled or already damaged files. A damaged file
// still yields bytes while enough remain, so one successful read does not prove the file sound;
// callers have to ask Damaged().
bool RecordFile::ReadBytesChecked(void* dest, size_t n) {
  if (!reading_ || CheckCancel()) {
    // After a cancel this text is dropped, because CheckCancel has already stored "cancelled" as
    // the first reason.
    MarkDamaged("read on a file not open for reading");
    return false;
  }
  // With 3 bytes left and 4 wanted, the 3 are copied, the position moves to the end and the file
  // is marked damaged. ReadInt32 reads into a local first, so its caller's value stays untouched
  // in that case.
  size_t take = n <= Remaining() ? n : Remaining();
  if (take > 0) std::memcpy(dest, buffer_.data() + position_, take);
  position_ += take;
  if (take < n) {
    MarkDamaged("the file ends inside a value");
    return false;
  }
  return true;
}

bool RecordFile::ReadCount(int32_t& count, size_t minElementBytes) {
  // Cleared first, so a caller that ignores the result loops over nothing.
  count = 0;
  int32_t n = 0;
  if (!ReadInt32(n)) return false;
  if (n < 0) {
    MarkDamaged("negative count");
    return false;
  }
  // Stops a forged count before any list is sized by it: 1000 elements of at least 8 bytes need
  // 8000, so 5000 remaining bytes mark the file damaged. The product is taken in 64 bits to keep
  // it from wrapping where size_t is narrower. A minimum of 0 turns the check off.
  if (minElementBytes > 0 && static_cast<uint64_t>(n) * minElementBytes > Remaining()) {
    MarkDamaged("count larger than the rest of the file");
    return false;
  }
  count = n;
  return true;
}

bool RecordFile::ReadString(std::string& text) {
  int32_t length = 0;
  if (!ReadInt32(length)) return false;
  if (length < 1) {
    MarkDamaged("string length below 1");
    return false;
  }
  // Length 1 stands for the empty string and has no bytes after it, not even the NUL; reading one
  // here would shift everything that follows.
  if (length == 1) {
    text.clear();
    return true;
  }
  if (static_cast<size_t>(length) > Remaining()) {
    MarkDamaged("string longer than the rest of the file");
    return false;
  }
  const char* start = reinterpret_cast<const char*>(buffer_.data() + position_);
  // The stored length decides how far the position moves, the first NUL only where the text ends.
  // With length 6 and the bytes "ab", NUL, "xyz", the text is "ab" and all 6 bytes are passed
  // over. Without a NUL the whole length is text.
  const void* nul = std::memchr(start, 0, static_cast<size_t>(length));
  size_t textLength = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start)
                          : static_cast<size_t>(length);
  text.assign(start, textLength);
  position_ += static_cast<size_t>(length);
  return true;
}

void RecordFile::WriteBytes(const void* data, size_t n) {
  if (reading_) {
    // Nothing is appended, so the bytes being read stay intact; the misuse shows through Ok() and
    // WriteFailed().
    writeFailed_ = true;
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + n);
}

void RecordFile::WriteInt32(int32_t value) { WriteBytes(&value, sizeof value); }

void RecordFile::WriteString(const std::string& text) {
  size_t length = std::strlen(text.c_str());  // up to the first NUL
  // "abc" is stored as 4 followed by four bytes, the empty string as 1 alone, which is what
  // ReadString expects.
  WriteInt32(static_cast<int32_t>(length + 1));
  if (length > 0) WriteBytes(text.c_str(), length + 1);
}

// Takes the version from the first four bytes of a file just read.
static void StartReading(RecordFile* file, std::vector<unsigned char>& buffer, size_t& position) {
  uint32_t version = 0;
  if (buffer.size() < sizeof version) {
    file->MarkDamaged("no data version");
    // With nothing remaining, any later read of a value fails as well.
    position = buffer.size();
    return;
  }
  std::memcpy(&version, buffer.data(), sizeof version);
  position = sizeof version;
  ReadVersion = version;
}

RecordFile* OpenRecordFileForRead(const char* path) {
  const char* name = (path && *path) ? path : "err";
  if (!FileExists(name)) return nullptr;
  auto* file = new RecordFile();
  file->path_ = name;
  file->reading_ = true;
  // Only a regular file of a sane size is read. What the path layer refused (and named) counts as
  // no file; a regular file that cannot be read to its end is damaged.
  if (!ReadWholeFile(name, file->buffer_, kRecordFileLimit)) {
    if (!IsRegularFile(name)) {
      delete file;
      return nullptr;
    }
    // Kept as the reason even if StartReading then finds no version.
    file->MarkDamaged("read error");
  }
  StartReading(file, file->buffer_, file->position_);
  return file;
}

RecordFile* OpenRecordBufferForRead(const std::vector<unsigned char>& bytes, const char* name) {
  auto* file = new RecordFile();
  file->path_ = name ? name : "";
  file->reading_ = true;
  file->inMemory_ = true;
  // The bytes are copied, so the caller's vector need not outlive the file.
  file->buffer_ = bytes;
  StartReading(file, file->buffer_, file->position_);
  return file;
}

RecordFile* OpenRecordBufferForWrite() {
  auto* file = new RecordFile();
  // Has to come before WriteBytes: reading_ starts as true, and a file in reading mode refuses the
  // version bytes.
  file->reading_ = false;
  file->inMemory_ = true;
  file->WriteBytes(&WriteVersion, sizeof WriteVersion);
  return file;
}

// The folder part of a path ("" for a bare name).
static std::string ParentFolder(const std::string& path) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // In Shift-JIS the second byte of a character can have the value of a backslash (0x5C), and
    // cutting there would split the name.
    if (IsSjisLeadByte(c) && i + 1 < path.size()) {
      ++i;  // the second byte of a double-byte character is no separator
      continue;
    }
    if (c == '\\' || c == '/') cut = i;
  }
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

RecordFile* OpenRecordFileForWrite(const char* path) {
  if (!path || !*path) return nullptr;
  std::string folder = ParentFolder(path);
  // Found out here, before the caller builds any content. The target itself is not touched until
  // CloseRecordFile.
  if (!folder.empty() && !DirectoryExists(folder)) return nullptr;
  auto* file = new RecordFile();
  file->path_ = path;
  file->reading_ = false;
  file->WriteBytes(&WriteVersion, sizeof WriteVersion);
  return file;
}

int CloseRecordFile(RecordFile* file) {
  if (!file) return 0;
  int result = 1;
  if (file->reading_) {
    result = file->damaged_ ? 0 : 1;
  } else if (file->inMemory_) {
    result = file->writeFailed_ ? 0 : 1;
  } else {
    const std::vector<unsigned char>& bytes = file->buffer_;
    // A failed write earlier on skips the disk step altogether. fwrite counts single bytes here,
    // so a short count means that part of the content is missing.
    bool ok = !file->writeFailed_ && WriteFileAtomically(file->path_, [&bytes](FILE* fp) {
      return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    });
    if (!ok) result = 0;
  }
  // The pointer and anything returned by Contents(), Path() or DamageReason() are invalid from
  // here on, so callers copy what they need first.
  delete file;
  return result;
}

void ReportDamagedFile(const std::string& path, const std::string& reason) {
  WriteReport("%s が壊れています（%s）", path.c_str(), reason.c_str());
}

// ---------------------------------------------------------------------------
// Field layouts

namespace {

// The layout being built on this thread, and the record whose RegisterFields builds it.
struct LayoutBuilding {
  FieldLayout* layout;
  const DataRecord* record;
};
// Null except while SharedLayout runs RegisterFields. Being per thread, it lets two threads build
// layouts at once without mixing their members.
thread_local LayoutBuilding* t_building = nullptr;

struct LayoutKey {
  std::type_index type;
  DataVersion version;
  bool operator<(const LayoutKey& o) const { return type != o.type ? type < o.type : version < o.version; }
};

// Guards the map only; a finished layout is const and is read without the lock.
std::mutex g_layoutLock;

// Made on first use (global records are built before main) and kept for the whole run:
// records may be read and written until the process ends.
std::map<LayoutKey, std::unique_ptr<const FieldLayout>>& Layouts() {
  static auto* layouts = new std::map<LayoutKey, std::unique_ptr<const FieldLayout>>();
  return *layouts;
}

const FieldLayout* SharedLayout(const std::type_info& type, DataVersion version, const DataRecord* record) {
  const LayoutKey key{std::type_index(type), version};
  {
    std::lock_guard<std::mutex> guard(g_layoutLock);
    auto it = Layouts().find(key);
    if (it != Layouts().end()) return it->second.get();
  }
  // Built outside the lock: RegisterFields is the class's own code.
  auto built = std::make_unique<FieldLayout>();
  LayoutBuilding building{built.get(), record};
  // RegisterFields may itself ask for another record's layout, so the outer build is put back
  // afterwards.
  LayoutBuilding* outer = t_building;
  t_building = &building;
  const_cast<DataRecord*>(record)->RegisterFields(version);
  t_building = outer;
  std::lock_guard<std::mutex> guard(g_layoutLock);
  // Two threads may have built the same layout meanwhile. emplace keeps the first one and the
  // other is discarded, so both callers get the same pointer. It stays valid as the map grows,
  // because the map owns the layout through a unique_ptr.
  auto [it, added] = Layouts().emplace(key, std::move(built));
  return it->second.get();
}

}  // namespace

const FieldLayout& DataRecord::Layout(DataVersion version) const {
  // Each thread remembers the layouts it used last, so a list of thousands of records of one
  // class finds its layout without a lock.
  struct Entry {
    const std::type_info* type = nullptr;
    DataVersion version = 0;
    const FieldLayout* layout = nullptr;
  };
  constexpr size_t kEntries = 64;
  thread_local Entry cache[kEntries];
  const std::type_info& type = typeid(*this);
  // Only picks a slot. Two keys that share one push each other out, which costs another locked
  // lookup but cannot give a wrong layout, since type and version are both compared before use. An
  // unused slot has a null type and never matches.
  const size_t slot = ((reinterpret_cast<uintptr_t>(&type) >> 4) ^ (version * 2654435761u)) % kEntries;
  Entry& e = cache[slot];
  if (e.type == &type && e.version == version) return *e.layout;
  const FieldLayout* layout = SharedLayout(type, version, this);
  e = Entry{&type, version, layout};
  return *layout;
}

std::vector<FieldDescriptor> DataRecord::Fields() {
  std::vector<FieldDescriptor> named;
  // The descriptors point into this record, so they are good only as long as it lives and stays in
  // place.
  for (const FieldLayout::Plain& f : Layout(WriteVersion).fields)
    named.push_back(FieldDescriptor{this, Base() + f.offset, f.count, f.size});
  return named;
}

std::vector<StringDescriptor> DataRecord::StringFields() {
  std::vector<StringDescriptor> named;
  for (ptrdiff_t offset : Layout(WriteVersion).strings)
    named.push_back(StringDescriptor{this, reinterpret_cast<std::string*>(Base() + offset)});
  return named;
}

ptrdiff_t FieldDescriptor::Position() const {
  return reinterpret_cast<const char*>(data) - reinterpret_cast<const char*>(owner);
}

ptrdiff_t StringDescriptor::Position() const {
  return reinterpret_cast<const char*>(string) - reinterpret_cast<const char*>(owner);
}

void DataRecord::RegisterFields(DataVersion) { ClearFieldTables(); }

void DataRecord::ClearFieldTables() {
  // Registration calls made on any other record, such as one held as a member, must not add to
  // this layout: their offsets would be measured from a different base.
  if (!t_building || t_building->record != this) return;
  t_building->layout->fields.clear();
  t_building->layout->strings.clear();
  // Starts with a single 0, so fileBytes has one entry more than fields and AddRaw can build on
  // back().
  t_building->layout->fileBytes.assign(1, 0);
}

void DataRecord::AddRaw(void* member, int32_t count, int8_t size) {
  if (!t_building || t_building->record != this) return;
  // A negative count takes no bytes. For one 4-byte member followed by three 2-byte elements,
  // fileBytes becomes 0, 4, 10.
  const size_t bytes = static_cast<size_t>(size) * static_cast<size_t>(count < 0 ? 0 : count);
  FieldLayout& layout = *t_building->layout;
  layout.fields.push_back(FieldLayout::Plain{static_cast<char*>(member) - Base(), bytes, count, size});
  layout.fileBytes.push_back(layout.fileBytes.back() + bytes);
}

void DataRecord::AddStringField(std::string* member, int32_t repeat) {
  if (!t_building || t_building->record != this) return;
  const ptrdiff_t offset = reinterpret_cast<char*>(member) - Base();
  // A repeated string occupies several places in the file: saving writes it each time, and on
  // loading the last one read stays.
  for (int32_t i = 0; i < repeat; ++i) t_building->layout->strings.push_back(offset);
}

// ---------------------------------------------------------------------------
// DataRecord

void DataRecord::Load(RecordFile& file) {
  // Expects ReadVersion to belong to this file. A stored count below the layout's is accepted, and
  // the members beyond it keep the values they had.
  const FieldLayout& layout = Layout(ReadVersion);
  int32_t stored = 0;
  if (file.ReadInt32(stored)) {
    if (stored < 0) {
      file.MarkDamaged("negative member count");
    } else if (static_cast<size_t>(stored) > layout.fields.size()) {
      // Surplus members cannot be placed: a damaged file or one of a newer
      // layout. Reading them into another member would corrupt it.
      file.MarkDamaged("more members than this version has");
    } else if (const unsigned char* bytes = file.TakeBytes(layout.fileBytes[static_cast<size_t>(stored)])) {
      // The common case: every stored member is there, so each is copied without more checks.
      char* base = Base();
      for (int32_t i = 0; i < stored; ++i) {
        const FieldLayout::Plain& f = layout.fields[static_cast<size_t>(i)];
        char* to = base + f.offset;
        // The fixed sizes let the compiler use plain moves for single values; arrays take the
        // default branch. memcpy is needed because the file bytes need not be aligned.
        switch (f.bytes) {
          case 1: *to = static_cast<char>(*bytes); break;
          case 2: std::memcpy(to, bytes, 2); break;
          case 4: std::memcpy(to, bytes, 4); break;
          case 8: std::memcpy(to, bytes, 8); break;
          default: std::memcpy(to, bytes, f.bytes); break;
        }
        bytes += f.bytes;
      }
    } else {
      // Short or cancelled: read member by member up to where the file fails.
      char* base = Base();
      for (int32_t i = 0; i < stored; ++i) {
        const FieldLayout::Plain& f = layout.fields[static_cast<size_t>(i)];
        // TakeBytes marks nothing when it refuses, so this read is what marks the file damaged,
        // after filling the members that were still complete.
        if (!file.ReadBytes(base + f.offset, f.bytes)) break;
      }
    }
  }
  // After a failure the position no longer points at the string count, so the strings are left
  // alone.
  if (!file.Damaged()) LoadStringsOf(file, layout);
}

void DataRecord::LoadStrings(RecordFile& file) { LoadStringsOf(file, Layout(ReadVersion)); }

void DataRecord::LoadStringsOf(RecordFile& file, const FieldLayout& layout) {
  int32_t stored = 0;
  if (!file.ReadInt32(stored)) return;
  if (stored < 0) {
    file.MarkDamaged("negative string count");
    return;
  }
  if (static_cast<size_t>(stored) > layout.strings.size()) {
    file.MarkDamaged("more strings than this version has");
    return;
  }
  char* base = Base();
  for (int32_t j = 0; j < stored; ++j) {
    auto* text = reinterpret_cast<std::string*>(base + layout.strings[static_cast<size_t>(j)]);
    // Strings read before the failure have already been replaced in this record; LoadFile's
    // working copy keeps that away from the live one.
    if (!file.ReadString(*text)) return;
  }
  if (StripCR) StripCarriageReturnsOf(layout);
}

void DataRecord::Save(RecordFile& file) {
  const FieldLayout& layout = Layout(WriteVersion);
  // Load relies on this order: member count, raw member bytes, string count, strings. WriteVersion
  // has to be the same as when the file was opened, or the version at its start would not match
  // the layout.
  file.WriteInt32(static_cast<int32_t>(layout.fields.size()));
  const char* base = Base();
  for (const FieldLayout::Plain& f : layout.fields) file.WriteBytes(base + f.offset, f.bytes);
  SaveStrings(file);
}

void DataRecord::SaveStrings(RecordFile& file) {
  const FieldLayout& layout = Layout(WriteVersion);
  file.WriteInt32(static_cast<int32_t>(layout.strings.size()));
  char* base = Base();
  for (ptrdiff_t offset : layout.strings) file.WriteString(*reinterpret_cast<std::string*>(base + offset));
}

void DataRecord::ClearFields() {
  const FieldLayout& layout = Layout(WriteVersion);
  char* base = Base();
  // Members that RegisterFields does not name at WriteVersion keep their values.
  for (const FieldLayout::Plain& f : layout.fields) std::memset(base + f.offset, 0, f.bytes);
  for (ptrdiff_t offset : layout.strings) reinterpret_cast<std::string*>(base + offset)->clear();
}

void DataRecord::CopyFieldsFrom(DataRecord& source) {
  if (&source == this) return;
  // A layout's offsets fit one class only, so a record of another class is ignored silently.
  if (typeid(source) != typeid(*this)) return;  // only records of one class
  const FieldLayout& layout = Layout(WriteVersion);
  char* to = Base();
  const char* from = source.Base();
  for (const FieldLayout::Plain& f : layout.fields) std::memmove(to + f.offset, from + f.offset, f.bytes);
  for (ptrdiff_t offset : layout.strings)
    *reinterpret_cast<std::string*>(to + offset) = *reinterpret_cast<const std::string*>(from + offset);
}

void DataRecord::StripCarriageReturns() { StripCarriageReturnsOf(Layout(WriteVersion)); }

void DataRecord::StripCarriageReturnsOf(const FieldLayout& layout) {
  char* base = Base();
  for (ptrdiff_t offset : layout.strings) {
    std::string& text = *reinterpret_cast<std::string*>(base + offset);
    if (text.find('\r') == std::string::npos) continue;
    size_t out = 0;
    // Compacts in place: out never passes the character being read, so nothing unread is
    // overwritten. "a", CR, LF, "b" shrinks from 4 bytes to 3. Double-byte Shift-JIS characters
    // stay whole, since 13 is not a valid second byte.
    for (char c : text) {
      if (c != '\r') text[out++] = c;
    }
    text.resize(out);
  }
}

int DataRecord::LoadFile(const char* path) {
  RecordFile* file = OpenRecordFileForRead(path);
  if (!file) return 0;
  // The copy starts out with the live record's content, so members the file does not store keep
  // their present values. It is null for classes without RecordOf<>, which load straight into this
  // record.
  std::unique_ptr<DataRecord> work = file->Damaged() ? nullptr : CloneForLoad();
  // A class below a RecordOf<> class that does not name itself would be cut
  // down to its base by the copy; such a record loads in place.
  if (work && typeid(*work) != typeid(*this)) work.reset();
  if (!file->Damaged()) (work ? *work : *this).Load(*file);
  bool damaged = file->Damaged();
  bool cancelled = file->Cancelled();
  // Copied out because CloseRecordFile deletes the file object.
  std::string reason = file->DamageReason();
  std::string name = file->Path();
  CloseRecordFile(file);
  if (damaged) {
    // A cancelled load also returns 0 but is no damage, so no report is written.
    if (!cancelled) ReportDamagedFile(name, reason);
    return 0;
  }
  if (work) TakeLoaded(*work);
  return 1;
}

int DataRecord::SaveFile(const char* path) {
  RecordFile* file = OpenRecordFileForWrite(path);
  if (!file) return 0;
  Save(*file);
  // The save counts only now, since Save merely filled the buffer.
  return CloseRecordFile(file);
}

// ---------------------------------------------------------------------------
// String lists

bool LoadStringList(RecordFile& file, std::vector<std::string>& list) {
  int32_t count = 0;
  // Each string takes at least its 4-byte length, so the count is bounded before the list is
  // sized.
  if (!file.ReadCount(count, sizeof(int32_t))) return false;
  list.assign(static_cast<size_t>(count), std::string());
  for (std::string& s : list) {
    // The list already has its full size here, so after a failure the remaining entries are empty.
    if (!file.ReadString(s)) return false;
  }
  return true;
}

void SaveStringList(RecordFile& file, const std::vector<std::string>& list) {
  file.WriteInt32(static_cast<int32_t>(list.size()));
  for (const std::string& s : list) file.WriteString(s);
}
