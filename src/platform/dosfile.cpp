// STUB: replaced by the file layer.
#include "platform/dosfile.h"
namespace dos {
std::string ResolveName(std::string_view n, int& err) { err = 0; return std::string(n); }
RecordFile::~RecordFile() {}
int RecordFile::OpenRead(std::string_view) { return 2; }
int RecordFile::CreateReplacing(std::string_view) { return 5; }
int RecordFile::Commit() { return 0; }
int RecordFile::Read(void*) { return 100; }
int RecordFile::ReadAt(std::size_t, void*) { return 100; }
int RecordFile::Seek(std::size_t) { return 0; }
int RecordFile::Write(const void*) { return 101; }
long RecordFile::Size() { return -1; }
bool RecordFile::Eof() { return true; }
int RecordFile::Close() { return 0; }
TextReader::~TextReader() {}
int TextReader::Open(std::string_view) { return 2; }
bool TextReader::ReadLine(std::string&) { return false; }
void TextReader::Close() {}
TextWriter::~TextWriter() {}
int TextWriter::CreateReplacing(std::string_view) { return 5; }
int TextWriter::Write(std::string_view) { return 0; }
int TextWriter::WriteLine(std::string_view) { return 0; }
int TextWriter::Commit() { return 0; }
}  // namespace dos
