// Kernel throughput, every usable version, on a spreadsheet export and on text
// with nothing to convert, in blocks that stay in the caches and in larger ones.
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
