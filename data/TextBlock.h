#pragma once
// The text the writers of large scenario files format their numbers into.
#include <cstddef>
#include <memory>
#include <string_view>

// A growing block of text that numbers are formatted into without zero-filling or per-value allocation.
class TextBlockClass {
public:
    void Clear() { size = 0; }
    std::string_view View() const { return std::string_view(data.get(), size); }
    std::size_t Size() const { return size; }
    std::size_t Capacity() const { return capacity; }
    // Gives the memory back.
    void Release()
    {
        data.reset();
        size = capacity = 0;
    }
    void Reserve(std::size_t bytes);
    void Append(std::string_view text);
    // values[0 .. count) each as "%.<decimals>f", joined by "," and ended by CR LF.
    void AppendRow(const double* values, int count, int decimals);

private:
    char* Room(std::size_t bytes);
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};
