#pragma once

#include <unistd.h>

namespace zoral::platform {

// An open file descriptor, closed when the owner goes; -1 holds none.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    void reset(int descriptor) {
        close();
        descriptor_ = descriptor;
    }
    // False when closing reported an error (a write the system had deferred failed).
    bool close() {
        if (descriptor_ < 0)
            return true;
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0;
    }

private:
    int descriptor_;
};

}  // namespace zoral::platform
