#pragma once

// The latest records of a kind and how many there were: what a run of days keeps of what it
// records, so that its memory stays flat while the counts stay whole.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace zoral::sim {

template <class Record, std::size_t kept>
class LatestRecords {
public:
    void add(Record record) {
        ++count_;
        records_.push_back(std::move(record));
        if (records_.size() > kept)
            records_.pop_front();
    }
    // The latest, oldest first.
    const std::deque<Record>& records() const { return records_; }
    // Every record added since the last clear, kept or not.
    std::int64_t count() const { return count_; }
    void clear() {
        records_.clear();
        count_ = 0;
    }

private:
    std::deque<Record> records_;
    std::int64_t count_ = 0;
};

}  // namespace zoral::sim
