// The buffered sink: the bytes reach the file whole and in order across its flushes.
#include "common/text_sink.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects what the sink hands over, write by write.
struct Recorder {
    std::string bytes;
    std::vector<size_t> writes;
    void write(const char* data, size_t n) {
        bytes.append(data, n);
        writes.push_back(n);
    }
};

TEST(SinkTest, KeepsEveryByteAcrossFlushes) {
    Recorder file;
    std::string expected;
    {
        common::Sink<Recorder, 64> sink(file);
        for (int i = 0; i < 20; ++i) {
            sink.pairLine(i, -1000000LL * i);
            expected += std::to_string(i) + " " + std::to_string(-1000000LL * i) + "\n";
        }
        sink.number(LLONG_MIN).put('\n');
        expected += std::to_string(LLONG_MIN) + "\n";
        const std::string longText(200, 'x');  // more than the buffer holds
        sink.text(longText).text("-1\n");
        expected += longText + "-1\n";
        sink.binary(0x01020304);
        const int32_t word = 0x01020304;
        expected.append(reinterpret_cast<const char*>(&word), sizeof word);
        // None (an empty vector has no data at all), within the buffer, past it.
        for (size_t count : {size_t{0}, size_t{10}, size_t{30}}) {
            std::vector<int32_t> words(count);
            for (size_t i = 0; i < count; ++i) words[i] = static_cast<int32_t>(i * 0x01010101);
            sink.binary(words);
            expected.append(reinterpret_cast<const char*>(words.data()), count * sizeof(int32_t));
        }
        sink.flush();
        sink.flush();  // nothing left: no empty write
    }
    EXPECT_EQ(file.bytes, expected);
    for (size_t n : file.writes) {
        EXPECT_GT(n, 0u);
        EXPECT_TRUE(n <= 64 || n == 200 || n == 120) << n;
    }
}

}  // namespace
