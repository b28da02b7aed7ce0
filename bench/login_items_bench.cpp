// The simulated system's login items kept in the home: a list of N entries is read from its file,
// and then every entry is removed, one call at a time, as a script that empties the list does, on
// the main thread of a program whose scheduler keeps the machine's clock. Reports the wall time of
// the removals (the main thread's share), of the end of the list's life (what is still to be saved
// is saved then), and the file's size at the start.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/home.h"
#include "platform/output.h"
#include "platform/scheduler.h"
#include "sim/login_items.h"
#include "sim/world.h"

namespace {

using namespace zoral;
using Clock = std::chrono::steady_clock;

double elapsedSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The file as the system writes it, with `count` entries.
void writeLoginItemsList(const std::filesystem::path& file, std::int64_t count) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "{\n  \"serviceStatus\": \"enabled\",\n  \"sessionItems\": [";
    for (std::int64_t index = 0; index < count; ++index) {
        out << (index == 0 ? "\n" : ",\n") << "    {\"url\": \"file:///Applications/App" << index
            << ".app/\", \"properties\": {\"LoginItemHidden\": false}}";
    }
    out << "\n  ]\n}\n";
}

// Whether the file holds a list with no entry.
bool listEmptied(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    return text.find("\"sessionItems\": []") != std::string::npos;
}

void BM_LoginItemsRemovedOneByOne(benchmark::State& state) {
    const auto previousSink = platform::output::setSink([](std::string_view) {});
    const std::int64_t count = state.range(0);
    double removing = 0;
    double ending = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        const platform::TemporaryHomeDirectory home;
        const auto file = home.path() / "Library" / "LoginItems.json";
        writeLoginItemsList(file, count);
        bytes = std::filesystem::file_size(file);
        const platform::ScopedScheduler scheduler(platform::Scheduler::ClockKind::wallTime);
        Clock::time_point start;
        {
            sim::ScopedWorld world;
            sim::LoginItems& items = sim::LoginItems::of(*world);
            items.keepIn(file, /*load=*/true);
            std::vector<std::uint64_t> identifiers;
            for (const sim::SessionLoginItem& item : items.sessionItems())
                identifiers.push_back(item.identifier);
            if (static_cast<std::int64_t>(identifiers.size()) != count)
                state.SkipWithError("the list was not read");
            start = Clock::now();
            for (const std::uint64_t identifier : identifiers)
                items.removeSessionItem(identifier);
            removing = elapsedSince(start);
            start = Clock::now();
        }
        ending = elapsedSince(start);
        if (!listEmptied(file))
            state.SkipWithError("the emptied list was not saved");
    }
    state.counters["removals_s"] = removing;
    state.counters["end_s"] = ending;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    platform::output::setSink(previousSink);
}

}  // namespace

// A list small enough to be emptied the old way too, and the one of the soak.
BENCHMARK(BM_LoginItemsRemovedOneByOne)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(700'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
