/*
 * Decodes JPEG data with libjpeg and delivers the samples as bytes, row after row. The constructor
 * sets up libjpeg's records and calls Start, so the picture's size is known before the first read.
 * GetChar and Read drain the rows held in samples_, and FetchRows refills them; libjpeg in turn
 * pulls its input from the source stream through the callbacks below. Creating, reading and
 * finishing go through the Guarded functions, which turn fatal libjpeg errors into return values.
 * On destruction Finish ends the picture before Release frees the memory.
 */
#include "pdf/filters/dct_decode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>

#include "foundation/heap_handle.h"

namespace {

constinit HeapHandle DctHeap(kHeapGeneral, 0);

}  // namespace

// libjpeg's records for one decoder. A fatal libjpeg error jumps back to the
// guarded call that was running (the jump buffer below) instead of ending the
// program; the jump never leaves this file and crosses only libjpeg's frames.
struct DctErrorManager {
  // pub has to stay the first member: libjpeg keeps a pointer to it, and StateOf casts that
  // pointer back to the whole record.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct DctSourceManager {
  // First here too, because SourceOf casts cinfo->src back.
  jpeg_source_mgr pub;
  std::int32_t bufferSize;
  InputStream* source;
  JOCTET* buffer;
  bool exhausted;  // the source had no more byte when libjpeg asked
};

struct DctState {
  jpeg_decompress_struct cinfo;
  DctErrorManager error;
  DctSourceManager source;
  bool created;
};

namespace {

DctState* StateOf(j_common_ptr cinfo) {
  // The error manager is a member of the state; its address leads back.
  auto* error = reinterpret_cast<DctErrorManager*>(cinfo->err);
  return reinterpret_cast<DctState*>(reinterpret_cast<char*>(error) - offsetof(DctState, error));
}

// libjpeg does not expect error_exit to return. The jump is valid only while the function that
// called setjmp is still running, so each Guarded function sets the buffer anew.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) { std::longjmp(StateOf(cinfo)->error.jump, 1); }

// Warnings and messages stay silent: a JPEG problem is never shown.
void OutputMessage(j_common_ptr) {}
void EmitMessage(j_common_ptr, int) {}

DctSourceManager* SourceOf(j_decompress_ptr cinfo) {
  return reinterpret_cast<DctSourceManager*>(cinfo->src);
}

// libjpeg calls this when a header is about to be read. After a restart, bytes left from the
// earlier pass must not be taken for the start of the picture.
void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo)->pub.bytes_in_buffer = 0; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  DctSourceManager* src = SourceOf(cinfo);
  if (src->source == nullptr || src->source->IsOk() == 0) {
    src->exhausted = true;
    return FALSE;
  }
  const std::int32_t got = src->source->Read(src->buffer, src->bufferSize);
  if (got <= 0) {
    // libjpeg's suspension answer: the decoder fails instead of asking again.
    src->exhausted = true;
    return FALSE;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  DctSourceManager* src = SourceOf(cinfo);
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  if (n <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
    return;
  }
  // The buffer is used up first and the rest is skipped in the source: 700 bytes with 100 in the
  // buffer skip 600 there. Steps are capped because Skip takes a signed 32-bit count.
  std::size_t rest = n - src->pub.bytes_in_buffer;
  src->pub.bytes_in_buffer = 0;
  if (src->source == nullptr) return;
  while (rest > 0) {
    const std::int32_t step = rest > 0x40000000 ? 0x40000000 : static_cast<std::int32_t>(rest);
    const std::int32_t skipped = src->source->Skip(step);
    if (skipped <= 0) break;
    rest -= static_cast<std::size_t>(skipped);
  }
}

void TermSource(j_decompress_ptr) {}

// ---- guarded libjpeg calls: -1 when libjpeg reported a fatal error ----

bool GuardedCreate(DctState* s) {
  if (setjmp(s->error.jump) != 0) return false;
  jpeg_create_decompress(&s->cinfo);
  return true;
}

int GuardedReadHeader(DctState* s) {
  if (setjmp(s->error.jump) != 0) return -1;
  return jpeg_read_header(&s->cinfo, TRUE);
}

int GuardedStartDecompress(DctState* s) {
  if (setjmp(s->error.jump) != 0) return -1;
  // 0 means that libjpeg suspended for lack of data, -1 a fatal error; Start accepts only 1.
  return jpeg_start_decompress(&s->cinfo) ? 1 : 0;
}

int GuardedReadScanlines(DctState* s, std::uint8_t** rows, int count) {
  if (setjmp(s->error.jump) != 0) return -1;
  return static_cast<int>(jpeg_read_scanlines(&s->cinfo, rows, static_cast<JDIMENSION>(count)));
}

int GuardedFinishDecompress(DctState* s) {
  if (setjmp(s->error.jump) != 0) return -1;
  return jpeg_finish_decompress(&s->cinfo) ? 1 : 0;
}

}  // namespace

DctDecodeStream::DctDecodeStream(InputStream* source, FilterParamMap* params,
                                 std::int16_t exactRead)
    : ImageDecodeStream(source, params) {
  if (ok_ == 0) return;
  // A one-byte buffer keeps the source from running ahead of what libjpeg asked for; with 512
  // bytes it can, and Tell makes up for the difference.
  bufferSize_ = exactRead != 0 ? 1 : 512;
  state_ = static_cast<DctState*>(DctHeap.Alloc(sizeof(DctState)));
  if (state_ == nullptr) {
    ok_ = 0;
    return;
  }
  std::memset(static_cast<void*>(state_), 0, sizeof(DctState));
  state_->source.buffer =
      static_cast<JOCTET*>(DctHeap.Alloc(static_cast<std::size_t>(bufferSize_)));
  if (state_->source.buffer == nullptr) {
    Release();
    ok_ = 0;
    return;
  }
  jpeg_decompress_struct& cinfo = state_->cinfo;
  // The error handlers must be in place before GuardedCreate, which can already fail. The source
  // manager is attached after it, because creating the object clears the other fields of cinfo.
  cinfo.err = jpeg_std_error(&state_->error.pub);
  state_->error.pub.error_exit = ErrorExit;
  state_->error.pub.output_message = OutputMessage;
  state_->error.pub.emit_message = EmitMessage;
  cinfo.progress = nullptr;
  if (!GuardedCreate(state_)) {
    Release();
    ok_ = 0;
    return;
  }
  state_->created = true;
  // libjpeg's own memory: at most the budget, and no backing store (the
  // library refuses to open one).
  cinfo.mem->max_memory_to_use = kMemoryBudget;

  DctSourceManager& src = state_->source;
  src.pub.next_input_byte = nullptr;
  src.pub.bytes_in_buffer = 0;
  src.pub.init_source = InitSource;
  src.pub.fill_input_buffer = FillInputBuffer;
  src.pub.skip_input_data = SkipInputData;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermSource;
  src.bufferSize = bufferSize_;
  src.source = source;
  src.exhausted = false;
  cinfo.src = &src.pub;

  if (Start() == 0) return;  // stays ok but failed: delivers nothing

  // libjpeg recommends how many rows to take per call, and samples_ holds that many. At 1000
  // pixels of 3 components a row has 3000 bytes, and 2 rows take 6000.
  rowsPerFetch_ = cinfo.rec_outbuf_height > 0 ? cinfo.rec_outbuf_height : 1;
  const std::size_t rowBytes =
      std::size_t{cinfo.output_width} * static_cast<std::size_t>(cinfo.output_components);
  const std::size_t sampleBytes = rowBytes * static_cast<std::size_t>(rowsPerFetch_);
  if (rowBytes == 0 || sampleBytes > 0x7FFFFFFF) {
    Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
    return;
  }
  rowBytes_ = static_cast<std::int32_t>(rowBytes);
  sampleBytes_ = static_cast<std::int32_t>(sampleBytes);
  rowPointers_ = static_cast<std::uint8_t**>(
      DctHeap.Alloc(sizeof(std::uint8_t*) * static_cast<std::size_t>(rowsPerFetch_)));
  samples_ = static_cast<std::uint8_t*>(DctHeap.Alloc(sampleBytes));
  if (rowPointers_ == nullptr || samples_ == nullptr) {
    ok_ = 0;
    return;
  }
  for (std::int32_t i = 0; i < rowsPerFetch_; ++i)
    rowPointers_[i] = samples_ + rowBytes * std::size_t(i);
  column_ = 0;
  rowIndex_ = 0;
  rowsFetched_ = 0;
}

DctDecodeStream::~DctDecodeStream() {
  // Finish may read on from the source, so the source must still exist when this stream is
  // destroyed.
  Finish();
  Release();
}

void DctDecodeStream::Release() {
  if (state_ != nullptr) {
    // libjpeg's object goes first, since it lies inside state_, which is freed below.
    if (state_->created) jpeg_destroy_decompress(&state_->cinfo);
    DctHeap.Free(state_->source.buffer);
    DctHeap.Free(state_);
    state_ = nullptr;
  }
  DctHeap.Free(rowPointers_);
  DctHeap.Free(samples_);
  rowPointers_ = nullptr;
  samples_ = nullptr;
}

long DctDecodeStream::MemoryBudget() const {
  if (state_ == nullptr || !state_->created || state_->cinfo.mem == nullptr) return 0;
  return state_->cinfo.mem->max_memory_to_use;
}

std::int16_t DctDecodeStream::Rewind() {
  // With nothing delivered since the last start, the decoder is still at the first sample and
  // Start answers -1 at once. Otherwise the picture is aborted, which keeps the libjpeg object for
  // another pass, and started_ is cleared, without which Start would do nothing.
  if (started_ != 0 && !failed_ && (delivered_ != 0 || pushedBack_ != 0)) {
    jpeg_abort_decompress(&state_->cinfo);
    started_ = 0;
    pushedBack_ = 0;
    rowIndex_ = 0;
    rowsFetched_ = 0;
    column_ = 0;
  }
  return Start();
}

std::int16_t DctDecodeStream::Start() {
  if (started_ != 0) return -1;
  if (failed_ || state_ == nullptr || !state_->created) return 0;
  // Streams that cannot go back answer 0 and stay where they are.
  source_->Rewind();
  if (GuardedReadHeader(state_) != JPEG_HEADER_OK) {
    Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
    return 0;
  }
  jpeg_decompress_struct& cinfo = state_->cinfo;
  // Checked before GuardedStartDecompress, where libjpeg allocates its working memory for the
  // picture.
  if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
    Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
    return 0;
  }
  // A multi-scan picture is read whole here; FALSE means its data ran out.
  if (GuardedStartDecompress(state_) != 1) {
    Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
    return 0;
  }
  width_ = static_cast<std::int32_t>(cinfo.output_width);
  height_ = static_cast<std::int32_t>(cinfo.output_height);
  components_ = cinfo.output_components;
  bitsPerComponent_ = 8;
  delivered_ = 0;
  started_ = -1;
  return -1;
}

bool DctDecodeStream::FetchRows() {
  if (failed_ || started_ == 0 || rowPointers_ == nullptr) return false;
  jpeg_decompress_struct& cinfo = state_->cinfo;
  // Past the last scanline libjpeg would return 0 rows, which the test below would take for a
  // failure.
  if (cinfo.output_scanline >= cinfo.output_height) return false;
  const int rows = GuardedReadScanlines(state_, rowPointers_, rowsPerFetch_);
  if (rows <= 0) {
    // A fatal error, or no row because the data ran out (libjpeg suspended).
    Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
    return false;
  }
  // libjpeg may return fewer rows than asked for, so GetChar and Read go by the number it gave.
  rowsFetched_ = rows;
  rowIndex_ = 0;
  column_ = 0;
  return true;
}

int DctDecodeStream::GetChar() {
  if (ok_ == 0) return -1;
  int byte;
  if (TakePushedBack(&byte)) {
    // UngetChar took this byte off the count, so handing it out again puts it back.
    ++delivered_;
    return byte;
  }
  if (failed_ || started_ == 0) return -1;
  if (rowIndex_ >= rowsFetched_ && !FetchRows()) return -1;
  const int result = rowPointers_[rowIndex_][column_];
  if (++column_ == rowBytes_) {
    column_ = 0;
    ++rowIndex_;
  }
  ++delivered_;
  return result;
}

std::int32_t DctDecodeStream::Read(void* buffer, std::int32_t n) {
  if (ok_ == 0 || n <= 0) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t stored = TakePushedBackInto(out);
  delivered_ += stored;
  if (failed_ || started_ == 0) return stored;
  // Each pass copies at most to the end of the current row: with 300-byte rows, column_ 250 and n
  // 100, 50 bytes come from this row and 50 from the next. A null buffer only moves the position.
  while (stored < n) {
    if (rowIndex_ >= rowsFetched_ && !FetchRows()) break;
    std::int32_t take = rowBytes_ - column_;
    if (take > n - stored) take = n - stored;
    if (out != nullptr) {
      std::memcpy(out + stored, rowPointers_[rowIndex_] + column_, static_cast<std::size_t>(take));
    }
    column_ += take;
    stored += take;
    delivered_ += take;
    if (column_ == rowBytes_) {
      column_ = 0;
      ++rowIndex_;
    }
  }
  return stored;
}

// Samples cannot be reached without decoding those before them, so skipped bytes are decoded and
// dropped.
std::int32_t DctDecodeStream::Skip(std::int32_t n) { return Read(nullptr, n); }

void DctDecodeStream::UngetChar(int byte) {
  if (byte == -1) return;
  InputStream::UngetChar(byte & 0xFF);
  --delivered_;
}

std::uint32_t DctDecodeStream::Tell() {
  const std::uint32_t at = source_ != nullptr ? source_->Tell() : 0;
  // Bytes libjpeg has not taken yet are not consumed.
  const std::size_t waiting = state_ != nullptr ? state_->source.pub.bytes_in_buffer : 0;
  // With the source at 1024 and 100 bytes waiting, the position is 924.
  return waiting <= at ? at - static_cast<std::uint32_t>(waiting) : 0;
}

int DctDecodeStream::AtEnd() {
  if (ok_ == 0 || failed_ || started_ == 0) return 1;
  if (pushedBack_ != 0) return 0;
  const jpeg_decompress_struct& cinfo = state_->cinfo;
  // libjpeg being done is not enough: the last rows fetched may still be undelivered.
  return (cinfo.output_scanline >= cinfo.output_height && rowIndex_ >= rowsFetched_) ? 1 : 0;
}

void DctDecodeStream::Finish() {
  if (started_ == 0) return;
  // libjpeg finishes a picture only after every scanline was read: decode the
  // rest and drop it.
  while (!failed_) {
    rowIndex_ = rowsFetched_;
    column_ = 0;
    if (!FetchRows()) break;
  }
  jpeg_decompress_struct& cinfo = state_->cinfo;
  if (!failed_ && cinfo.output_scanline >= cinfo.output_height) {
    // libjpeg raises a fatal error here if scanlines remain, hence the test above. The call reads
    // on to the end-of-image marker; data running out on the way gives 0, which is not treated as
    // a failure, since the rows are complete by then.
    if (GuardedFinishDecompress(state_) < 0)
      Fail(WarningCode::kStreamDecodeError, "JPEG data could not be decoded");
  } else {
    // A picture that failed on the way is simply abandoned.
    jpeg_abort_decompress(&cinfo);
  }
  started_ = 0;
}
