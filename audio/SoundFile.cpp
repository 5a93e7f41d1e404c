/*
 * Reads sound files into interleaved floats through libsndfile, from a path or from bytes already
 * in memory, and writes them as 32-bit float WAV. Read loads the whole file into a buffer and
 * passes it to ReadBytes, which serves libsndfile through callbacks sharing one Memory cursor.
 * Channel, rate and length limits are checked on the header before any sample is decoded, and a
 * truncated or non-finite sound is refused. WriteFloatWav writes a temporary file that is renamed
 * over the target only once writing and closing have succeeded.
 */
#include "SoundFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace SoundFile {

namespace {

// The bytes libsndfile reads through its virtual interface.
struct Memory {
    // Not owned: the bytes must outlive the SNDFILE reading them; at stays within 0..size.
    const unsigned char* data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<Memory*>(user)->size; }
// SEEK_SET takes offset as it is; with size 100 and at 90, SEEK_CUR by 20 would give 110, so -1 is
// returned and the cursor stays.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    Memory& m = *static_cast<Memory*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = m.at + offset;
    else if (whence == SEEK_END) to = m.size + offset;
    if (to < 0 || to > m.size) return -1;
    m.at = to;
    return m.at;
}
sf_count_t ReadBytesAt(void* out, sf_count_t count, void* user) {
    Memory& m = *static_cast<Memory*>(user);
    if (count < 0) return 0;
    // Never more than what remains, so at the end 0 is returned, which libsndfile takes as the end
    // of the data.
    const sf_count_t n = std::min(count, m.size - m.at);
    std::memcpy(out, m.data + m.at, static_cast<std::size_t>(n));
    m.at += n;
    return n;
}
// The memory is opened for reading only, so a write reports no byte written.
sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

// Lets the unique_ptr close the file on each refusal thrown after the open.
struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

void CheckShape(int channels, int rate) {
    if (channels < 1) throw Refused("no channel");
    if (channels > MaxChannels)
        throw Refused(std::to_string(channels) + " channels, at most " + std::to_string(MaxChannels));
    if (rate < MinRate || rate > MaxRate)
        throw Refused("a rate of " + std::to_string(rate) + " Hz, not from " + std::to_string(MinRate) + " to " +
                      std::to_string(MaxRate));
}

// CheckShape comes first, so channels is at most 8 and the product cannot overflow; at 48000 Hz up
// to 28,800,000 frames pass the first test, while 8 channels allow only 8,388,608 frames by
// MaxSamples.
void CheckLength(std::int64_t frames, int channels, int rate) {
    if (frames > MaxSeconds * rate)
        throw Refused(std::to_string(frames) + " frames declared, longer than " + std::to_string(MaxSeconds / 60) +
                      " minutes at " + std::to_string(rate) + " Hz");
    if (frames * channels > MaxSamples)
        throw Refused(std::to_string(frames) + " frames of " + std::to_string(channels) + " channels, more than " +
                      std::to_string(MaxSamples) + " samples");
}

} // namespace

Sound ReadBytes(const void* data, std::size_t size) {
    if (size == 0) throw Refused("empty: not a sound file");
    if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(MaxBytes))
        throw Refused("larger than " + std::to_string(MaxBytes >> 20) + " MiB");
    Memory m{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{Length, Seek, ReadBytesAt, NoWrite, Tell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, Closer> f(sf_open_virtual(&io, SFM_READ, &info, &m));
    // With no file, sf_strerror reports why the last open failed.
    if (!f) throw Refused(std::string("not a sound file libsndfile reads (") + sf_strerror(nullptr) + ")");
    CheckShape(info.channels, info.samplerate);
    // A negative count, or the largest one, means the header gives no length to check.
    if (info.frames < 0 || info.frames == SF_COUNT_MAX) throw Refused("no length declared");
    CheckLength(info.frames, info.channels, info.samplerate);
    // What the header declares must be there: libsndfile trims a data chunk
    // running past the end of the file, and says so in its log.
    char log[4096] = {};
    // One byte is left out so that the log keeps its terminating zero for strstr.
    sf_command(f.get(), SFC_GET_LOG_INFO, log, sizeof log - 1);
    if (std::strstr(log, "should be") || std::strstr(log, "too long") || std::strstr(log, "Truncated"))
        throw Refused("truncated: the file ends before the sound its header declares");
    Sound s;
    s.rate = info.samplerate;
    s.channels = info.channels;
    s.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    // libsndfile converts whatever the file's sample format is into floats.
    const sf_count_t got = sf_readf_float(f.get(), s.samples.data(), info.frames);
    if (got != info.frames)
        throw Refused("truncated: " + std::to_string(got) + " of " + std::to_string(info.frames) +
                      " frames declared");
    for (const float v : s.samples)
        if (!std::isfinite(v)) throw Refused("a sample that is not a finite number");
    return s;
}

Sound Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Refused(std::string("cannot be opened: ") + std::strerror(errno));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A position of -1 means the stream could not seek to an end.
    if (size < 0) throw Refused("cannot be read: not a regular file");
    if (size > MaxBytes) throw Refused("larger than " + std::to_string(MaxBytes >> 20) + " MiB");
    in.seekg(0);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is then refused by ReadBytes.
    if (size > 0 && !in.read(bytes.data(), size)) throw Refused("cannot be read");
    return ReadBytes(bytes.data(), bytes.size());
}

void WriteFloatWav(const std::string& path, const Sound& sound) {
    CheckShape(sound.channels, sound.rate);
    // Safe to divide: CheckShape has already refused fewer than one channel.
    if (sound.samples.size() % sound.channels) throw Refused("samples that make no whole frame");
    CheckLength(static_cast<std::int64_t>(sound.Frames()), sound.channels, sound.rate);
    std::string temp = path + ".XXXXXX";
    // mkstemp fills the trailing XXXXXX in place, so temp then names the file created.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw Refused(std::string("cannot be written: ") + std::strerror(errno));
    // mkstemp's file is the owner's alone; the sound is made as any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // SF_TRUE hands fd to libsndfile, which closes it with sf_close.
    SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!f) {
        const std::string why = sf_strerror(nullptr);
        ::close(fd);
        std::remove(temp.c_str());
        throw Refused("cannot be written: " + why);
    }
    const sf_count_t frames = static_cast<sf_count_t>(sound.Frames());
    const bool written = sf_writef_float(f, sound.samples.data(), frames) == frames;
    // The error is read while f is still open, since sf_close frees it.
    const std::string why = sf_strerror(f);
    const bool closed = sf_close(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        // A failed write reports libsndfile's reason; a failed close or rename reports errno.
        const std::string reason = !written ? why : std::strerror(errno);
        std::remove(temp.c_str());
        throw Refused("cannot be written: " + reason);
    }
}

} // namespace SoundFile
