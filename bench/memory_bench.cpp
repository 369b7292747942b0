// Memory of hostile input: the peak bytes the general heap holds while a
// stream behind a chain of filters with huge predictor rows is read, and while
// a long literal string is read and turned back into file syntax. Each
// benchmark reports "peak_bytes" and the peak per byte of input data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/memory_meter.h"
#include "foundation/string_input_stream.h"
#include "pdf/syntax/pdf_file.h"
#include "pdf/syntax/pdf_object.h"
#include "pdf/syntax/pdf_stream.h"

namespace {

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

// A file with objects 1..n at their offsets and one classic table.
std::string BuildPdf(const std::vector<std::string>& bodies) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f\r\n";
  char row[32];
  for (std::size_t offset : offsets) {
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", offset);
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Reads every byte of stream object n.
std::int64_t Drain(PdfFile* file, int n) {
  PdfObject* object = file->LoadObject(n);
  PdfStream* stream = PdfStream::FromObject(object);
  std::int64_t total = 0;
  if (stream != nullptr && stream->Open() != 0) {
    static char buffer[8192];
    for (std::int32_t got; (got = stream->Read(buffer, sizeof buffer)) > 0;) total += got;
    stream->Close();
  }
  object->Release();
  return total;
}

// `filters` filters of one kind, each with a predictor claiming `columns`
// bytes a row, over a few compressed bytes.
void PredictorChain(benchmark::State& state, const char* filter, std::int32_t columns,
                    const std::string& payload) {
  const int filters = static_cast<int>(state.range(0));
  std::string names, parms;
  for (int i = 0; i < filters; ++i) {
    names += std::string(" /") + filter;
    parms += " << /Predictor 12 /Columns " + std::to_string(columns) + " >>";
  }
  const std::string pdf =
      BuildPdf({"<< /Type /Catalog >>", "<< /Length " + std::to_string(payload.size()) +
                                            " /Filter [" + names + " ] /DecodeParms [" + parms +
                                            " ] >>\nstream\n" + payload + "\nendstream"});
  std::int64_t peak = 0;
  for (auto _ : state) {
    MemoryStream source(pdf.data(), static_cast<std::uint32_t>(pdf.size()));
    PdfFile file(&source, 0);
    MemoryMeter meter;
    benchmark::DoNotOptimize(Drain(&file, 2));
    peak = meter.Peak();
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["file_bytes"] = static_cast<double>(pdf.size());
}

void BM_PredictorRowsBeyondTheData(benchmark::State& state) {
  PredictorChain(state, "FlateDecode", 134217727, Deflate(std::string(2048, 'x')));
}
BENCHMARK(BM_PredictorRowsBeyondTheData)->Arg(1)->Arg(32);

void BM_PredictorRowsBeyondTheDataLzw(benchmark::State& state) {
  PredictorChain(state, "LZWDecode", 134217727,
                 std::string("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9));
}
BENCHMARK(BM_PredictorRowsBeyondTheDataLzw)->Arg(1)->Arg(32);

// Rows the data do fill (1 MB each): the row buffers follow the data.
void BM_PredictorLargeRowsFilled(benchmark::State& state) {
  const std::int32_t columns = 1 << 20;
  std::string rows;
  for (int r = 0; r < 4; ++r) rows += std::string(1, '\2') + std::string(columns, '\0');
  PredictorChain(state, "FlateDecode", columns, Deflate(rows));
}
BENCHMARK(BM_PredictorLargeRowsFilled)->Arg(1);

// A literal string of range(0) MB read as an object and written as syntax.
void BM_LongLiteralString(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0)) << 20;
  std::string text(n, 'a');
  for (std::size_t i = 0; i < n; i += 61) text[i] = ' ';
  const std::string pdf = BuildPdf({"<< /Type /Catalog >>", "(" + text + ")"});
  text.clear();
  text.shrink_to_fit();
  std::int64_t loaded = 0, peak = 0;
  for (auto _ : state) {
    MemoryStream source(pdf.data(), static_cast<std::uint32_t>(pdf.size()));
    PdfFile file(&source, 0);
    MemoryMeter meter;
    PdfObject* object = file.LoadObject(2);
    loaded = meter.Peak();
    String* syntax = object->ToSyntax(nullptr);
    const std::int32_t units = syntax != nullptr ? syntax->CharCount() : 0;
    benchmark::DoNotOptimize(units);
    delete syntax;
    object->Release();
    peak = meter.Peak();
  }
  state.counters["data_bytes"] = static_cast<double>(n);
  state.counters["peak_loaded"] = static_cast<double>(loaded);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(n);
}
BENCHMARK(BM_LongLiteralString)->Arg(8)->Arg(100)->Iterations(1);

}  // namespace
