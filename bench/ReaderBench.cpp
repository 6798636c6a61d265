// The red-list reader on one long field, in slices as vanterra-batch and the
// page feed it: its time must grow with the field's length, not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "redlist/RedListReader.h"

namespace {

// Reads a list whose one row's name is Arg megabytes long, 64 KB at a time.
void BM_ReadLongField(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string list =
      "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6\n\"" + std::string(bytes, 'x') + "\",1,0,0,0,1,0,0,0,0,1\n";
  constexpr std::size_t slice = std::size_t{1} << 16;
  for (auto _ : state) {
    TRedListReader reader("long.csv", {}, {});
    int items = 0;
    for (std::size_t at = 0; at <= list.size(); at += slice) {
      if (at < list.size()) {
        reader.Add(std::string_view(list).substr(at, slice));
      } else {
        reader.Close();
      }
      for (TRedListItem item = reader.Next();
           item.Kind != TRedListItem::TKind::More && item.Kind != TRedListItem::TKind::End; item = reader.Next())
        ++items;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_ReadLongField)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
