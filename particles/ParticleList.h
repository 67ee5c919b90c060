#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "particles/Particle.h"

// The particle records of one sprite array, kept in blocks of kBlockSize records instead of one
// array: a system of a million particles is as legitimate as one of ten, but no single request
// for memory may grow with a count a damaged document can set, and the records never move once
// made (a grown list copies nothing). Records are appended and never removed.
class ParticleList {
public:
    static constexpr size_t kBlockSize = 4096;

    template <class Record>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DS_Particle;
        using difference_type = std::ptrdiff_t;
        using pointer = Record*;
        using reference = Record&;

        Iterator() = default;
        Iterator(const ParticleList* list, size_t index) : list_(list), index_(index) {}
        Record& operator*() const { return const_cast<Record&>(list_->At(index_)); }
        Record* operator->() const { return &**this; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const ParticleList* list_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Room for this many records without asking for memory.
    size_t capacity() const { return blocks_.size() * kBlockSize; }

    DS_Particle& operator[](size_t index) { return const_cast<DS_Particle&>(At(index)); }
    const DS_Particle& operator[](size_t index) const { return At(index); }
    DS_Particle& front() { return (*this)[0]; }
    const DS_Particle& front() const { return (*this)[0]; }
    DS_Particle& back() { return (*this)[size_ - 1]; }
    const DS_Particle& back() const { return (*this)[size_ - 1]; }

    // A cleared record at the end; a new block when the last one is full. Throws
    // std::bad_alloc, leaving the list as it was, when no block can be had.
    DS_Particle& emplace_back() {
        if (size_ == capacity()) {
            blocks_.reserve(blocks_.size() + 1);
            blocks_.push_back(std::make_unique<DS_Particle[]>(kBlockSize));
        }
        DS_Particle& record = (*this)[size_];
        record = DS_Particle{};
        ++size_;
        return record;
    }

    Iterator<DS_Particle> begin() { return {this, 0}; }
    Iterator<DS_Particle> end() { return {this, size_}; }
    Iterator<const DS_Particle> begin() const { return {this, 0}; }
    Iterator<const DS_Particle> end() const { return {this, size_}; }

    // Every block's records in order, as runs that lie side by side: visit(records, index of
    // the first, run length).
    template <class Visit>
    void ForEachRun(Visit visit) const {
        for (size_t first = 0; first < size_; first += kBlockSize) {
            const size_t run = size_ - first < kBlockSize ? size_ - first : kBlockSize;
            visit(static_cast<const DS_Particle*>(blocks_[first / kBlockSize].get()), first, run);
        }
    }

private:
    const DS_Particle& At(size_t index) const { return blocks_[index / kBlockSize][index % kBlockSize]; }

    std::vector<std::unique_ptr<DS_Particle[]>> blocks_;
    size_t size_ = 0;
};
