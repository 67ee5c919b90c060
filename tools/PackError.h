#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace gwpack {

// A scene description the packer cannot turn into a document. The message is complete (file,
// slide, field, problem) and meant for the user as it stands.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where in the scene description the packer is: the file and the chain of fields leading to the
// value being converted ("Slides", "[1]", "Objects", "[0]", "Speed"). Messages name the slide
// by its number (and name) rather than by its position in the list.
class PackPlace {
public:
    explicit PackPlace(std::string file) : file_(std::move(file)) {}

    const std::string& File() const { return file_; }

    void Enter(std::string segment) { segments_.push_back(std::move(segment)); }
    void Leave() { segments_.pop_back(); }
    // The fields entered from here on belong to slide `index` (from 0) called `name`.
    void EnterSlide(size_t index, std::string name);
    void LeaveSlide();

    // "scene.json: slide 2 (\"Dusk\"): field Objects[0].Speed"
    std::string Describe() const;
    [[noreturn]] void Fail(const std::string& problem) const;

    // Enters a segment for the lifetime of the scope.
    class Scope {
    public:
        Scope(PackPlace& place, std::string segment) : place_(place) { place_.Enter(std::move(segment)); }
        ~Scope() { place_.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PackPlace& place_;
    };

private:
    struct Slide {
        size_t depth;  // segments before the slide's own fields
        size_t index;
        std::string name;
    };

    std::string file_;
    std::vector<std::string> segments_;
    std::vector<Slide> slides_;
};

}  // namespace gwpack
