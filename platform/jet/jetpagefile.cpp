// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetpagefile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// 16 pages of JET4 (32 of JET3) per read; 32 blocks held. The pages libmdb
// goes back to (the data page it reads rows from, the long-value pages of
// the rows near it) are near one another, so a few blocks hold them.
constexpr std::size_t BlockBytes = 64 * 1024;
constexpr std::size_t CachedBlocks = 32;

struct Block {
    off64_t number = -1;
    std::uint64_t lastUse = 0;
    std::size_t size = 0; // less than BlockBytes at the end of the file
    std::unique_ptr<char[]> bytes;
};

class PageStream {
public:
    PageStream(int fd, off64_t size)
        : m_fd(fd)
        , m_size(size)
        , m_blocks(CachedBlocks)
    {
    }
    ~PageStream() { ::close(m_fd); }
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    ssize_t read(char* into, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size && m_position < m_size) {
            const off64_t number = m_position / off64_t(BlockBytes);
            const Block* block = cached(number);
            if (!block)
                return done > 0 ? ssize_t(done) : -1;
            const std::size_t offset = std::size_t(m_position - number * off64_t(BlockBytes));
            if (offset >= block->size)
                break; // the file is shorter than it was
            const std::size_t take = std::min(size - done, block->size - offset);
            std::memcpy(into + done, block->bytes.get() + offset, take);
            done += take;
            m_position += off64_t(take);
        }
        return ssize_t(done);
    }

    int seek(off64_t* offset, int whence)
    {
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_position : m_size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            errno = EINVAL;
            return -1;
        }
        const off64_t target = base + *offset;
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        m_position = target;
        *offset = target;
        return 0;
    }

private:
    // The block `number`, read from the file when it is not held; the block
    // used longest ago makes room for it. Null when reading failed.
    const Block* cached(off64_t number)
    {
        ++m_clock;
        Block* oldest = &m_blocks.front();
        for (Block& block : m_blocks) {
            if (block.number == number) {
                block.lastUse = m_clock;
                return &block;
            }
            if (block.lastUse < oldest->lastUse)
                oldest = &block;
        }
        if (!oldest->bytes)
            oldest->bytes = std::make_unique<char[]>(BlockBytes);
        oldest->number = -1;
        std::size_t got = 0;
        while (got < BlockBytes) {
            const ssize_t n = ::pread64(m_fd, oldest->bytes.get() + got, BlockBytes - got,
                                        number * off64_t(BlockBytes) + off64_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return nullptr;
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        oldest->number = number;
        oldest->size = got;
        oldest->lastUse = m_clock;
        return oldest;
    }

    int m_fd;
    off64_t m_size;
    off64_t m_position = 0;
    std::uint64_t m_clock = 0;
    std::vector<Block> m_blocks;
};

ssize_t readStream(void* cookie, char* into, std::size_t size)
{
    return static_cast<PageStream*>(cookie)->read(into, size);
}

int seekStream(void* cookie, off64_t* offset, int whence)
{
    return static_cast<PageStream*>(cookie)->seek(offset, whence);
}

int closeStream(void* cookie)
{
    delete static_cast<PageStream*>(cookie);
    return 0;
}

} // namespace

std::FILE* openJetPageStream(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* stream = new PageStream(fd, off64_t(status.st_size));
    const cookie_io_functions_t functions = {readStream, nullptr, seekStream, closeStream};
    std::FILE* file = ::fopencookie(stream, "r", functions);
    if (!file) {
        delete stream;
        return nullptr;
    }
    // A stream of this kind without a buffer is read a byte at a time; one
    // the size of a JET4 page is filled by one call per page.
    std::setvbuf(file, nullptr, _IOFBF, 4096);
    return file;
}

} // namespace platform
