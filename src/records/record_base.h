// The versioned record encoding shared by every data file.
//
// A record class names, for a given data version, the members that go to the
// file (RegisterFields); the base reads and writes exactly those. Files carry
// the version that wrote them, and a record of an older file is read with the
// member list of that version, upgrade steps filling in what it lacked.
//
// Damaged files: a reader never trusts a count or a length. A negative count,
// one the rest of the file cannot hold, a short read or surplus members mark
// the RecordFile as damaged; DataRecord::LoadFile then reports the file and
// fails, and a class built on RecordOf<> keeps its previous content.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Data versions are compared unsigned everywhere (a stored -1 is "newest").
using DataVersion = uint32_t;
constexpr DataVersion kCurrentDataVersion = 693;

// The version written into every file (0 until start-up sets it to 693).
extern DataVersion WriteVersion;
// The version of the file being read; set only by OpenRecordFileForRead.
extern DataVersion ReadVersion;
// Non-zero: strings loaded from record files lose every byte 13.
extern int StripCR;

// Smallest encoding of one record: the plain-member count and the string count.
constexpr size_t kMinRecordBytes = 8;

// An open record file. Reading works on the whole file loaded into memory, so
// every count can be checked against what is left. Writing collects the bytes
// and CloseRecordFile stores them through a temporary file renamed over the
// target, so a failed save never destroys the previous file.
class RecordFile {
 public:
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  const std::string& Path() const { return path_; }
  bool IsReading() const { return reading_; }

  // --- reading ---
  size_t Remaining() const { return buffer_.size() - position_; }
  size_t Position() const { return position_; }
  // Copies n bytes; at the end of the file only what remained is copied and
  // the file is marked damaged.
  bool ReadBytes(void* dest, size_t n) {
    if (!Readable() || n > Remaining()) return ReadBytesChecked(dest, n);
    std::memcpy(dest, buffer_.data() + position_, n);
    position_ += n;
    return true;
  }
  // The next n bytes, passed over; null (and nothing passed over) when the file cannot give
  // them all or is damaged, cancelled or not open for reading. Nothing is marked then.
  const unsigned char* TakeBytes(size_t n) {
    if (!Readable() || n > Remaining()) return nullptr;
    const unsigned char* bytes = buffer_.data() + position_;
    position_ += n;
    return bytes;
  }
  bool ReadInt32(int32_t& value) {
    int32_t v = 0;
    if (!ReadBytes(&v, sizeof v)) return false;
    value = v;
    return true;
  }
  template <class T>
  bool ReadValue(T& value) {
    return ReadBytes(&value, sizeof value);
  }
  // Reads an element count; a negative one, or one whose elements (each at
  // least minElementBytes) the rest of the file cannot hold, marks the file
  // damaged and yields 0.
  bool ReadCount(int32_t& count, size_t minElementBytes);
  // int32 length plus 1, then that many bytes; the text ends at the first NUL
  // among them. A length below 1 or beyond the file marks it damaged.
  bool ReadString(std::string& text);

  // --- writing ---
  void WriteBytes(const void* data, size_t n);
  void WriteInt32(int32_t value);
  template <class T>
  void WriteValue(const T& value) {
    WriteBytes(&value, sizeof value);
  }
  // int32 length plus 1, then the text up to its first NUL and a NUL (no
  // bytes for the empty string). The whole text is written, however long.
  void WriteString(const std::string& text);

  // The bytes read, or written so far (version included).
  const std::vector<unsigned char>& Contents() const { return buffer_; }

  // --- state ---
  // Reading: the file is damaged (or the read was cancelled).
  bool Damaged() const { return damaged_; }
  bool Ok() const { return !damaged_ && !writeFailed_; }
  // Marks the file damaged; the first reason given is kept for the report.
  void MarkDamaged(const char* reason);
  const std::string& DamageReason() const { return damageReason_; }
  // Writing: a write failed; CloseRecordFile then keeps the old file.
  bool WriteFailed() const { return writeFailed_; }
  // A reader that must be able to stop (the stage loader thread) sets a flag
  // here; once it is raised every read fails and the file counts as cancelled.
  void SetCancelFlag(const std::atomic<bool>* flag) { cancelFlag_ = flag; }
  bool Cancelled() const { return cancelled_; }

 private:
  friend RecordFile* OpenRecordFileForRead(const char* path);
  friend RecordFile* OpenRecordFileForWrite(const char* path);
  friend int CloseRecordFile(RecordFile* file);
  friend RecordFile* OpenRecordBufferForRead(const std::vector<unsigned char>& bytes, const char* name);
  friend RecordFile* OpenRecordBufferForWrite();
  RecordFile() = default;
  bool CheckCancel();
  bool ReadBytesChecked(void* dest, size_t n);
  bool Readable() const {
    return reading_ && !damaged_ && !(cancelFlag_ && cancelFlag_->load(std::memory_order_relaxed));
  }

  std::string path_;
  bool reading_ = true;
  std::vector<unsigned char> buffer_;  // the file read, or the bytes to write
  size_t position_ = 0;
  bool damaged_ = false;
  bool cancelled_ = false;
  std::string damageReason_;
  const std::atomic<bool>* cancelFlag_ = nullptr;
  bool writeFailed_ = false;
  bool inMemory_ = false;
};

// Opens a record file and reads its version into ReadVersion. A null or empty
// path opens "err". Returns null when the file cannot be opened (nothing is
// reported); a file too short to hold a version opens damaged and leaves
// ReadVersion as it was.
RecordFile* OpenRecordFileForRead(const char* path);
// Opens a record file for writing and writes WriteVersion. Returns null when
// its folder does not exist.
RecordFile* OpenRecordFileForWrite(const char* path);
// Closes a file (null is fine). A written file replaces the target only when
// every write succeeded; returns 1 then, 0 when the old file was kept. A read
// file gives 1 unless it was damaged.
int CloseRecordFile(RecordFile* file);

// Record files in memory, touching no disk: reading takes the bytes of a whole
// file (its version into ReadVersion like a file on disk); writing collects
// the bytes for Contents(). Closed with CloseRecordFile as usual.
RecordFile* OpenRecordBufferForRead(const std::vector<unsigned char>& bytes, const char* name);
RecordFile* OpenRecordBufferForWrite();

// Closes the file at the end of a scope unless it was closed already.
class ScopedRecordFile {
 public:
  explicit ScopedRecordFile(RecordFile* file) : file_(file) {}
  ~ScopedRecordFile() { CloseRecordFile(file_); }
  ScopedRecordFile(const ScopedRecordFile&) = delete;
  ScopedRecordFile& operator=(const ScopedRecordFile&) = delete;
  RecordFile* get() const { return file_; }
  RecordFile* operator->() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes now and returns CloseRecordFile's result.
  int Close() {
    RecordFile* f = file_;
    file_ = nullptr;
    return CloseRecordFile(f);
  }

 private:
  RecordFile* file_;
};

// Writes "<path> is damaged" with the reason to the report log.
void ReportDamagedFile(const std::string& path, const std::string& reason);

// Where a record class keeps its saved members, for one data version: the plain members in
// file order (their place inside the record and their byte size) and the string members.
// Built once per class and version from RegisterFields and shared by every record of the class.
struct FieldLayout {
  struct Plain {
    ptrdiff_t offset = 0;  // from the record's DataRecord part
    size_t bytes = 0;      // element size times element count
    int32_t count = 0;
    int8_t size = 0;  // bytes per element: 1, 2, 4 or 8
  };
  std::vector<Plain> fields;
  std::vector<ptrdiff_t> strings;
  // fileBytes[i]: the bytes the first i plain members take in a file.
  std::vector<size_t> fileBytes{0};
};

class DataRecord;

// One registered plain member of a given record, as its class's layout places it.
struct FieldDescriptor {
  DataRecord* owner = nullptr;
  void* data = nullptr;  // first element, inside owner
  int32_t count = 0;     // number of elements
  int8_t size = 0;       // bytes per element: 1, 2, 4 or 8

  ptrdiff_t Position() const;
};

// One registered string member of a given record.
struct StringDescriptor {
  DataRecord* owner = nullptr;
  std::string* string = nullptr;

  ptrdiff_t Position() const;
};

class DataRecord {
 public:
  // A record holds no state of the base: copies and moves are the members' own.
  DataRecord() = default;
  DataRecord(const DataRecord&) = default;
  DataRecord(DataRecord&&) = default;
  DataRecord& operator=(const DataRecord&) = default;
  DataRecord& operator=(DataRecord&&) = default;
  virtual ~DataRecord() = default;

  // Names the saved members in file order for the given version (AddField..., AddStringField).
  // It may depend on the version only, and names members of this record object itself: what it
  // names is recorded once per class and version as the class's FieldLayout. The base names
  // nothing.
  virtual void RegisterFields(DataVersion version);
  // Base form: the registered plain members, then the registered strings.
  virtual void Load(RecordFile& file);
  virtual void Save(RecordFile& file);

  // Zeroes every registered plain member and empties every registered string (the members of
  // WriteVersion).
  void ClearFields();
  // Copies the registered members of a record of the same class.
  void CopyFieldsFrom(DataRecord& source);
  // Removes every byte 13 from every registered string.
  void StripCarriageReturns();

  // Returns 1 when the file was read. 0 when it cannot be opened (the record
  // and ReadVersion are unchanged, nothing is reported: the caller reports in
  // its own words) or when it is damaged (reported with its name; a RecordOf<>
  // class keeps its previous content).
  int LoadFile(const char* path);
  int LoadFile(const std::string& path) { return LoadFile(path.c_str()); }
  // Returns 1 when the file was written and replaced the old one.
  int SaveFile(const char* path);
  int SaveFile(const std::string& path) { return SaveFile(path.c_str()); }

  // The members this record's class saves at a version.
  const FieldLayout& Layout(DataVersion version) const;
  // The members of WriteVersion, named in this record (for inspection).
  std::vector<FieldDescriptor> Fields();
  std::vector<StringDescriptor> StringFields();

 protected:
  // --- registration (inside RegisterFields; outside a layout's building they do nothing) ---
  void ClearFieldTables();
  void AddField8(void* member, int32_t count = 1) { AddRaw(member, count, 1); }
  void AddField16(void* member, int32_t count = 1) { AddRaw(member, count, 2); }
  void AddField32(void* member, int32_t count = 1) { AddRaw(member, count, 4); }
  void AddField64(void* member, int32_t count = 1) { AddRaw(member, count, 8); }
  // Picks the element size from the member's type.
  template <class T>
  void AddField(T* member, int32_t count = 1) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    AddRaw(member, count, static_cast<int8_t>(sizeof(T)));
  }
  void AddStringField(std::string* member, int32_t repeat = 1);

  // The two halves of the base Load and Save.
  void LoadStrings(RecordFile& file);
  void SaveStrings(RecordFile& file);

  // Support for loading into a copy (see RecordOf<>).
  virtual std::unique_ptr<DataRecord> CloneForLoad() const { return nullptr; }
  virtual void TakeLoaded(DataRecord& /*loaded*/) {}

 private:
  void AddRaw(void* member, int32_t count, int8_t size);
  void LoadStringsOf(RecordFile& file, const FieldLayout& layout);
  void StripCarriageReturnsOf(const FieldLayout& layout);
  char* Base() { return reinterpret_cast<char*>(this); }
};

// Base for record classes: adds what LoadFile needs to read into a copy and
// take it over only when the whole file was sound, so a damaged file leaves
// the live record as it was. Derive as `class X : public RecordOf<X>` (or
// RecordOf<X, Y> to sit below another record class Y). A class that derives
// from X without naming itself this way loads in place.
template <class Derived, class Base = DataRecord>
class RecordOf : public Base {
 public:
  using Base::Base;

 protected:
  std::unique_ptr<DataRecord> CloneForLoad() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  // The loaded copy is moved in: its lists change hands, nothing is copied again.
  void TakeLoaded(DataRecord& loaded) override {
    static_cast<Derived&>(*this) = std::move(static_cast<Derived&>(loaded));
  }
};

// --- counted lists ---

// Room for a list of `count` elements, whose count the file has already been checked to be
// able to hold. The room reserved at once stays within a few times the bytes left in the file,
// so a file claiming many small elements of a large class cannot make memory run ahead of it;
// beyond that the list grows as elements are read.
template <class T>
void ReserveForCount(const RecordFile& file, std::vector<T>& list, int32_t count) {
  constexpr size_t kRoomPerFileByte = 4;
  const size_t wanted = static_cast<size_t>(count < 0 ? 0 : count);
  const size_t bound = file.Remaining() * kRoomPerFileByte / sizeof(T);
  list.reserve(wanted < bound ? wanted : bound);
}

// int32 count, then each element's Load. Every element starts as a copy of
// the prototype (the list's default element). Returns false when the file is
// damaged; the list may then be partly read.
template <class T>
bool LoadRecordList(RecordFile& file, std::vector<T>& list, const T& prototype) {
  int32_t count = 0;
  if (!file.ReadCount(count, kMinRecordBytes)) return false;
  list.clear();
  ReserveForCount(file, list, count);
  for (int32_t i = 0; i < count; ++i) {
    list.push_back(prototype);
    list.back().Load(file);
    if (file.Damaged()) return false;
  }
  return true;
}

// int32 count, then each element's Save.
template <class T>
void SaveRecordList(RecordFile& file, std::vector<T>& list) {
  file.WriteInt32(static_cast<int32_t>(list.size()));
  for (T& element : list) element.Save(file);
}

// int32 count, then the raw images of plain values. The list is resized to the
// count (new entries 0) and every entry read.
template <class T>
bool LoadValueList(RecordFile& file, std::vector<T>& list) {
  int32_t count = 0;
  if (!file.ReadCount(count, sizeof(T))) return false;
  list.resize(static_cast<size_t>(count), T{});
  if (count > 0 && !file.ReadBytes(list.data(), sizeof(T) * static_cast<size_t>(count))) return false;
  return true;
}

template <class T>
void SaveValueList(RecordFile& file, const std::vector<T>& list) {
  file.WriteInt32(static_cast<int32_t>(list.size()));
  if (!list.empty()) file.WriteBytes(list.data(), sizeof(T) * list.size());
}

// int32 count, then each string as RecordFile::ReadString reads it. Carriage
// returns are kept.
bool LoadStringList(RecordFile& file, std::vector<std::string>& list);
void SaveStringList(RecordFile& file, const std::vector<std::string>& list);
