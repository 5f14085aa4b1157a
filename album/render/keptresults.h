#pragma once

#include <cstddef>
#include <map>
#include <mutex>

namespace render {

// Results made from a key alone that come back again and again (the same sizes, photo after
// photo), kept and shared between threads: at most a given number, all dropped when that many are
// kept. Two threads that ask for a new key at once may both make it.
template <typename Key, typename Value>
class KeptResults
{
public:
    explicit KeptResults(std::size_t most) : m_most(most) {}

    // The result for key, made by make() when it is not kept; kept when worthKeeping(result).
    template <typename Make, typename Worth>
    Value get(const Key &key, Make make, Worth worthKeeping)
    {
        {
            const std::lock_guard guard(m_lock);
            if (const auto found = m_kept.find(key); found != m_kept.end())
                return found->second;
        }
        Value value = make();
        if (!worthKeeping(value))
            return value;
        const std::lock_guard guard(m_lock);
        if (m_kept.size() >= m_most)
            m_kept.clear();
        m_kept.emplace(key, value);
        return value;
    }
    template <typename Make>
    Value get(const Key &key, Make make)
    {
        return get(key, make, [](const Value &) { return true; });
    }

private:
    std::mutex m_lock;
    std::map<Key, Value> m_kept;
    std::size_t m_most;
};

} // namespace render
