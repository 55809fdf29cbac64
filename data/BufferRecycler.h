#pragma once
// Buffers handed back by one piece of parallel work for its next piece: a fresh allocation of a piece's
// megabytes costs more in page faults and zeroing than the piece costs to compute. Safe from any thread.
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class BufferRecyclerClass {
public:
    // A spare buffer as it was handed back, or a new one.
    std::unique_ptr<T> Get()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (spare.empty()) return std::make_unique<T>();
        std::unique_ptr<T> item = std::move(spare.back());
        spare.pop_back();
        return item;
    }
    void Put(std::unique_ptr<T> item)
    {
        std::lock_guard<std::mutex> guard(lock);
        spare.push_back(std::move(item));
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<T>> spare;
};
