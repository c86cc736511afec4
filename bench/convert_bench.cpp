// Kernel throughput, every usable version, on a spreadsheet export and on text
// with nothing to convert, in blocks that stay in the caches and in larger ones;
// and the same through the UTF-16 versions, the export in both orders. Bytes
// per second of source either way, so that the two paths compare as the
// program meets them.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "bench/sample_csv.hpp"
#include "convert/kernel.hpp"

namespace {

using namespace tavrel;

void run_kernel(benchmark::State& state, Kernel kernel, const std::string& source) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
  std::vector<std::uint8_t> out(source.size());
  for (auto _ : state) {
    const KernelResult r = kernel({in, source.size()}, out);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void run_unit_kernel(benchmark::State& state, UnitKernel kernel, UnitOrder order,
                     const std::string& source) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
  std::vector<std::uint8_t> out(source.size());
  for (auto _ : state) {
    const KernelResult r = kernel({in, source.size()}, out, order);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// Each byte of the text as one code unit (the samples are ASCII), no mark.
std::string as_utf16(const std::string& text, UnitOrder order) {
  std::string units;
  units.reserve(2 * text.size());
  for (char c : text) {
    units += order == UnitOrder::big_endian ? '\0' : c;
    units += order == UnitOrder::big_endian ? c : '\0';
  }
  return units;
}

void register_all() {
  for (const std::size_t block : {std::size_t{64} << 10, std::size_t{1} << 20}) {
    static std::deque<std::string> sources;  // stays put for the registered lambdas
    sources.push_back(bench::sample_csv(block));
    const std::string& csv = sources.back();
    sources.push_back(bench::sample_plain_text(block));
    const std::string& plain = sources.back();
    for (const auto& kernel : usable_kernels()) {
      const std::string suffix =
          std::string(kernel.name) + "/" + std::to_string(block >> 10) + "KiB";
      benchmark::RegisterBenchmark(("csv/" + suffix).c_str(),
                                   [&csv, k = kernel.run](auto& s) { run_kernel(s, k, csv); });
      benchmark::RegisterBenchmark(("plain/" + suffix).c_str(),
                                   [&plain, k = kernel.run](auto& s) { run_kernel(s, k, plain); });
    }
    // The same number of source bytes: half as many characters.
    for (const auto& [order, name] : {std::pair{UnitOrder::little_endian, "utf16le"},
                                      std::pair{UnitOrder::big_endian, "utf16be"}}) {
      sources.push_back(as_utf16(bench::sample_csv(block / 2), order));
      const std::string& csv16 = sources.back();
      sources.push_back(as_utf16(bench::sample_plain_text(block / 2), order));
      const std::string& plain16 = sources.back();
      for (const auto& kernel : usable_kernels()) {
        const std::string suffix =
            std::string(kernel.name) + "/" + std::to_string(block >> 10) + "KiB";
        benchmark::RegisterBenchmark(("csv-" + std::string(name) + "/" + suffix).c_str(),
                                     [&csv16, o = order, k = kernel.run_units](auto& s) {
                                       run_unit_kernel(s, k, o, csv16);
                                     });
        benchmark::RegisterBenchmark(("plain-" + std::string(name) + "/" + suffix).c_str(),
                                     [&plain16, o = order, k = kernel.run_units](auto& s) {
                                       run_unit_kernel(s, k, o, plain16);
                                     });
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
