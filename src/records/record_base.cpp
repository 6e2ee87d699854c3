#include "records/record_base.h"

#include <cstdio>
#include <cstring>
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
    if (!cancelled_) {
      cancelled_ = true;
      MarkDamaged("cancelled");
    }
    return true;
  }
  return false;
}

void RecordFile::MarkDamaged(const char* reason) {
  if (!damaged_) damageReason_ = reason ? reason : "";
  damaged_ = true;
}

bool RecordFile::ReadBytes(void* dest, size_t n) {
  if (!reading_ || CheckCancel()) {
    MarkDamaged("read on a file not open for reading");
    return false;
  }
  size_t take = n <= Remaining() ? n : Remaining();
  if (take > 0) std::memcpy(dest, buffer_.data() + position_, take);
  position_ += take;
  if (take < n) {
    MarkDamaged("the file ends inside a value");
    return false;
  }
  return true;
}

bool RecordFile::ReadInt32(int32_t& value) {
  int32_t v = 0;
  if (!ReadBytes(&v, sizeof v)) return false;
  value = v;
  return true;
}

bool RecordFile::ReadCount(int32_t& count, size_t minElementBytes) {
  count = 0;
  int32_t n = 0;
  if (!ReadInt32(n)) return false;
  if (n < 0) {
    MarkDamaged("negative count");
    return false;
  }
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
  if (length == 1) {
    text.clear();
    return true;
  }
  if (static_cast<size_t>(length) > Remaining()) {
    MarkDamaged("string longer than the rest of the file");
    return false;
  }
  const char* start = reinterpret_cast<const char*>(buffer_.data() + position_);
  const void* nul = std::memchr(start, 0, static_cast<size_t>(length));
  size_t textLength = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start)
                          : static_cast<size_t>(length);
  text.assign(start, textLength);
  position_ += static_cast<size_t>(length);
  return true;
}

void RecordFile::WriteBytes(const void* data, size_t n) {
  if (reading_) {
    writeFailed_ = true;
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + n);
}

void RecordFile::WriteInt32(int32_t value) { WriteBytes(&value, sizeof value); }

void RecordFile::WriteString(const std::string& text) {
  size_t length = std::strlen(text.c_str());  // up to the first NUL
  WriteInt32(static_cast<int32_t>(length + 1));
  if (length > 0) WriteBytes(text.c_str(), length + 1);
}

// Takes the version from the first four bytes of a file just read.
static void StartReading(RecordFile* file, std::vector<unsigned char>& buffer, size_t& position) {
  uint32_t version = 0;
  if (buffer.size() < sizeof version) {
    file->MarkDamaged("no data version");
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
  // Only a regular file of a sane size is read; anything else counts as damaged.
  if (!ReadWholeFile(name, file->buffer_, kRecordFileLimit)) file->MarkDamaged("not a readable file");
  StartReading(file, file->buffer_, file->position_);
  return file;
}

RecordFile* OpenRecordBufferForRead(const std::vector<unsigned char>& bytes, const char* name) {
  auto* file = new RecordFile();
  file->path_ = name ? name : "";
  file->reading_ = true;
  file->inMemory_ = true;
  file->buffer_ = bytes;
  StartReading(file, file->buffer_, file->position_);
  return file;
}

RecordFile* OpenRecordBufferForWrite() {
  auto* file = new RecordFile();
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
    bool ok = !file->writeFailed_ && WriteFileAtomically(file->path_, [&bytes](FILE* fp) {
      return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    });
    if (!ok) result = 0;
  }
  delete file;
  return result;
}

void ReportDamagedFile(const std::string& path, const std::string& reason) {
  WriteReport("%s が壊れています（%s）", path.c_str(), reason.c_str());
}

// ---------------------------------------------------------------------------
// Descriptors

ptrdiff_t FieldDescriptor::Position() const {
  return reinterpret_cast<const char*>(data) - reinterpret_cast<const char*>(owner);
}

void FieldDescriptor::AssignRebased(const FieldDescriptor& other) {
  data = reinterpret_cast<char*>(owner) + other.Position();
  count = other.count;
  size = other.size;
}

ptrdiff_t StringDescriptor::Position() const {
  return reinterpret_cast<const char*>(string) - reinterpret_cast<const char*>(owner);
}

void StringDescriptor::AssignRebased(const StringDescriptor& other) {
  string = reinterpret_cast<std::string*>(reinterpret_cast<char*>(owner) + other.Position());
}

// ---------------------------------------------------------------------------
// DataRecord

DataRecord& DataRecord::operator=(const DataRecord& other) {
  if (this == &other) return *this;
  RegisterFields(WriteVersion);
  const_cast<DataRecord&>(other).PrepareAsCopySource(WriteVersion);
  size_t keep = fields_.size() < other.fields_.size() ? fields_.size() : other.fields_.size();
  fields_.resize(other.fields_.size());
  for (size_t i = keep; i < fields_.size(); ++i) fields_[i].owner = this;
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i].AssignRebased(other.fields_[i]);
  keep = strings_.size() < other.strings_.size() ? strings_.size() : other.strings_.size();
  strings_.resize(other.strings_.size());
  for (size_t i = keep; i < strings_.size(); ++i) strings_[i].owner = this;
  for (size_t i = 0; i < strings_.size(); ++i) strings_[i].AssignRebased(other.strings_[i]);
  return *this;
}

void DataRecord::PrepareAsCopySource(DataVersion) {}

void DataRecord::RegisterFields(DataVersion) { ClearFieldTables(); }

void DataRecord::ClearFieldTables() {
  fields_.clear();
  strings_.clear();
}

void DataRecord::AddRaw(void* member, int32_t count, int8_t size) {
  fields_.push_back(FieldDescriptor{this, member, count, size});
}

void DataRecord::AddStringField(std::string* member, int32_t repeat) {
  for (int32_t i = 0; i < repeat; ++i) strings_.push_back(StringDescriptor{this, member});
}

void DataRecord::Load(RecordFile& file) {
  RegisterFields(ReadVersion);
  int32_t stored = 0;
  if (file.ReadInt32(stored)) {
    if (stored < 0) {
      file.MarkDamaged("negative member count");
    } else if (static_cast<size_t>(stored) > fields_.size()) {
      // Surplus members cannot be placed: a damaged file or one of a newer
      // layout. Reading them into another member would corrupt it.
      file.MarkDamaged("more members than this version has");
    } else {
      for (int32_t i = 0; i < stored; ++i) {
        const FieldDescriptor& f = fields_[static_cast<size_t>(i)];
        if (!file.ReadBytes(f.data, static_cast<size_t>(f.size) * static_cast<size_t>(f.count))) break;
      }
    }
  }
  if (!file.Damaged()) LoadStrings(file);
  if (WriteVersion != ReadVersion) RegisterFields(WriteVersion);
}

void DataRecord::LoadStrings(RecordFile& file) {
  int32_t stored = 0;
  if (!file.ReadInt32(stored)) return;
  if (stored < 0) {
    file.MarkDamaged("negative string count");
    return;
  }
  if (static_cast<size_t>(stored) > strings_.size()) {
    file.MarkDamaged("more strings than this version has");
    return;
  }
  for (int32_t j = 0; j < stored; ++j) {
    if (!file.ReadString(*strings_[static_cast<size_t>(j)].string)) return;
  }
  if (StripCR) StripCarriageReturns();
}

void DataRecord::Save(RecordFile& file) {
  RegisterFields(WriteVersion);
  file.WriteInt32(static_cast<int32_t>(fields_.size()));
  for (const FieldDescriptor& f : fields_) {
    file.WriteBytes(f.data, static_cast<size_t>(f.size) * static_cast<size_t>(f.count));
  }
  SaveStrings(file);
}

void DataRecord::SaveStrings(RecordFile& file) {
  file.WriteInt32(static_cast<int32_t>(strings_.size()));
  for (const StringDescriptor& s : strings_) file.WriteString(*s.string);
}

void DataRecord::ClearFields() {
  RegisterFields(WriteVersion);
  for (const FieldDescriptor& f : fields_) {
    std::memset(f.data, 0, static_cast<size_t>(f.size) * static_cast<size_t>(f.count));
  }
  for (const StringDescriptor& s : strings_) s.string->clear();
}

void DataRecord::CopyFieldsFrom(DataRecord& source) {
  if (&source == this) return;
  if (typeid(source) != typeid(*this)) return;  // only records of one class
  RegisterFields(WriteVersion);
  source.RegisterFields(WriteVersion);
  size_t n = fields_.size() < source.fields_.size() ? fields_.size() : source.fields_.size();
  for (size_t i = 0; i < n; ++i) {
    const FieldDescriptor& to = fields_[i];
    const FieldDescriptor& from = source.fields_[i];
    size_t bytes = static_cast<size_t>(to.size) * static_cast<size_t>(to.count);
    size_t available = static_cast<size_t>(from.size) * static_cast<size_t>(from.count);
    std::memmove(to.data, from.data, bytes < available ? bytes : available);
  }
  n = strings_.size() < source.strings_.size() ? strings_.size() : source.strings_.size();
  for (size_t j = 0; j < n; ++j) *strings_[j].string = *source.strings_[j].string;
}

void DataRecord::StripCarriageReturns() {
  for (const StringDescriptor& s : strings_) {
    std::string& text = *s.string;
    size_t out = 0;
    for (char c : text) {
      if (c != '\r') text[out++] = c;
    }
    text.resize(out);
  }
}

int DataRecord::LoadFile(const char* path) {
  RecordFile* file = OpenRecordFileForRead(path);
  if (!file) return 0;
  std::unique_ptr<DataRecord> work = file->Damaged() ? nullptr : CloneForLoad();
  // A class below a RecordOf<> class that does not name itself would be cut
  // down to its base by the copy; such a record loads in place.
  if (work && typeid(*work) != typeid(*this)) work.reset();
  if (!file->Damaged()) (work ? *work : *this).Load(*file);
  bool damaged = file->Damaged();
  bool cancelled = file->Cancelled();
  std::string reason = file->DamageReason();
  std::string name = file->Path();
  CloseRecordFile(file);
  if (damaged) {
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
  return CloseRecordFile(file);
}

// ---------------------------------------------------------------------------
// String lists

bool LoadStringList(RecordFile& file, std::vector<std::string>& list) {
  int32_t count = 0;
  if (!file.ReadCount(count, sizeof(int32_t))) return false;
  list.assign(static_cast<size_t>(count), std::string());
  for (std::string& s : list) {
    if (!file.ReadString(s)) return false;
  }
  return true;
}

void SaveStringList(RecordFile& file, const std::vector<std::string>& list) {
  file.WriteInt32(static_cast<int32_t>(list.size()));
  for (const std::string& s : list) file.WriteString(s);
}
