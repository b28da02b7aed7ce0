// Reading and writing JSON text: the time must grow in proportion to the members. One object of
// many keys must cost about what an array of as many numbers does, and no more than an array of the
// same keys and numbers (the same tokens with no key to look for), whether a key written twice
// counts or is refused.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/json.h"
#include "settings/json_coding.h"

namespace {

using namespace zoral;

enum class Members { numbers, keysAndNumbers, keyed };

// [0,1,...], ["key0",0,"key1",1,...] (the same tokens as the object, but no keys to find) or
// {"key0":0,"key1":1,...}, as files write them.
std::string manyMembers(std::int64_t count, Members members) {
    std::string text(1, members == Members::keyed ? '{' : '[');
    for (std::int64_t index = 0; index < count; ++index) {
        if (index > 0)
            text += ',';
        if (members != Members::numbers)
            text += "\"key" + std::to_string(index) + (members == Members::keyed ? "\":" : "\",");
        text += std::to_string(index);
    }
    text += members == Members::keyed ? '}' : ']';
    return text;
}

void decodeAll(benchmark::State& state, const std::string& text,
               platform::RepeatedKeys repeatedKeys) {
    for (auto _ : state) {
        auto decoded = platform::decodeJson(text, repeatedKeys);
        if (!decoded.ok())
            state.SkipWithError(decoded.error().c_str());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_JsonArrayOfNumbers(benchmark::State& state) {
    decodeAll(state, manyMembers(state.range(0), Members::numbers),
              platform::RepeatedKeys::laterCounts);
}
BENCHMARK(BM_JsonArrayOfNumbers)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_JsonArrayOfKeysAndNumbers(benchmark::State& state) {
    decodeAll(state, manyMembers(state.range(0), Members::keysAndNumbers),
              platform::RepeatedKeys::laterCounts);
}
BENCHMARK(BM_JsonArrayOfKeysAndNumbers)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// As stored settings are read.
void BM_JsonObjectOfKeys(benchmark::State& state) {
    decodeAll(state, manyMembers(state.range(0), Members::keyed),
              platform::RepeatedKeys::laterCounts);
}
BENCHMARK(BM_JsonObjectOfKeys)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// As world files are read.
void BM_JsonObjectOfKeysRepeatsRefused(benchmark::State& state) {
    decodeAll(state, manyMembers(state.range(0), Members::keyed), platform::RepeatedKeys::refused);
}
BENCHMARK(BM_JsonObjectOfKeysRepeatsRefused)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// Writing: a map of many keys becomes an object in time that grows with the keys, as an array of
// as many numbers does (stored settings and dumped worlds write maps so).
void BM_JsonObjectOfKeysWritten(benchmark::State& state) {
    std::map<std::string, std::int64_t> values;
    for (std::int64_t index = 0; index < state.range(0); ++index)
        values.emplace("key" + std::to_string(index), index);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            settings::JsonCoding<std::map<std::string, std::int64_t>>::encode(values));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonObjectOfKeysWritten)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_JsonArrayOfNumbersWritten(benchmark::State& state) {
    std::vector<std::int64_t> values;
    for (std::int64_t index = 0; index < state.range(0); ++index)
        values.push_back(index);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings::JsonCoding<std::vector<std::int64_t>>::encode(values));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonArrayOfNumbersWritten)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
