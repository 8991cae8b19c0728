// The channel between the front-end and the interpreter's process, over a
// real socket pair: frames arrive whole and in order however the bytes
// come, long text is cut into frames of the largest size, and a frame
// longer than that is no frame of ours.
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RunChannel.h"

namespace {

using orvogs::Frame;
using orvogs::FrameKind;
using orvogs::FrameReader;

class RunChannelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
    void TearDown() override {
        CloseWriter();
        close(ends_[1]);
    }
    void CloseWriter() {
        if (ends_[0] >= 0)
            close(ends_[0]);
        ends_[0] = -1;
    }
    int Writer() const { return ends_[0]; }
    int Reader() const { return ends_[1]; }

    // Every frame the reader gets until the writer's end is closed.
    std::vector<Frame> ReadAll() {
        std::vector<Frame> frames;
        FrameReader reader;
        for (;;) {
            Frame frame;
            while (reader.Next(&frame))
                frames.push_back(frame);
            const FrameReader::Status status = reader.Fill(Reader());
            if (status == FrameReader::kEnded || status == FrameReader::kFailed)
                break;
        }
        return frames;
    }

    int ends_[2] = {-1, -1};
};

TEST_F(RunChannelTest, FramesArriveWholeAndInOrder) {
    std::thread writer([this] {
        EXPECT_TRUE(orvogs::SendNumbers(Writer(), FrameKind::kPageBegin, {0, 9600, 13200}));
        EXPECT_TRUE(orvogs::SendText(Writer(), FrameKind::kStdout, "line\n", 5));
        EXPECT_TRUE(orvogs::SendFrame(Writer(), FrameKind::kStart, nullptr, 0));
        EXPECT_TRUE(orvogs::SendNumbers(Writer(), FrameKind::kReadPosition, {5000000000}));
        CloseWriter();
    });
    const std::vector<Frame> frames = ReadAll();
    writer.join();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].kind, FrameKind::kPageBegin);
    EXPECT_EQ(orvogs::FrameNumbers(frames[0]), (std::vector<int64_t>{0, 9600, 13200}));
    EXPECT_EQ(frames[1].kind, FrameKind::kStdout);
    EXPECT_EQ(frames[1].payload, "line\n");
    EXPECT_EQ(frames[2].kind, FrameKind::kStart);
    EXPECT_TRUE(frames[2].payload.empty());
    EXPECT_EQ(orvogs::FrameNumbers(frames[3]), std::vector<int64_t>{5000000000});
}

// The reader takes what is there and never waits for the rest of a frame:
// a frame written one byte at a time comes out once, whole.
TEST_F(RunChannelTest, AFrameInPiecesComesOutWhole) {
    std::string frame(8, '\0');
    const uint32_t header[2] = {static_cast<uint32_t>(FrameKind::kStderr), 3};
    std::copy_n(reinterpret_cast<const char*>(header), 8, frame.data());
    frame += "abc";
    FrameReader reader;
    Frame taken;
    for (size_t i = 0; i < frame.size(); ++i) {
        EXPECT_FALSE(reader.Next(&taken)) << "after " << i << " bytes";
        ASSERT_EQ(write(Writer(), frame.data() + i, 1), 1);
        EXPECT_EQ(reader.Fill(Reader()), FrameReader::kRead);
    }
    EXPECT_EQ(reader.Fill(Reader()), FrameReader::kNothingYet);
    ASSERT_TRUE(reader.Next(&taken));
    EXPECT_EQ(taken.kind, FrameKind::kStderr);
    EXPECT_EQ(taken.payload, "abc");
    EXPECT_FALSE(reader.Next(&taken));
}

TEST_F(RunChannelTest, LongTextIsSentInFramesOfTheLargestSize) {
    const std::string text(2 * orvogs::kMaxFramePayload + 10, 'x');
    std::thread writer([&] {
        EXPECT_TRUE(orvogs::SendText(Writer(), FrameKind::kStdout, text.data(), text.size()));
        EXPECT_FALSE(orvogs::SendFrame(Writer(), FrameKind::kStdout, text.data(), orvogs::kMaxFramePayload + 1));
        CloseWriter();
    });
    const std::vector<Frame> frames = ReadAll();
    writer.join();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload.size(), orvogs::kMaxFramePayload);
    EXPECT_EQ(frames[1].payload.size(), orvogs::kMaxFramePayload);
    EXPECT_EQ(frames[2].payload, std::string(10, 'x'));
}

TEST_F(RunChannelTest, AFrameLongerThanTheLimitBreaksTheChannel) {
    const uint32_t header[2] = {static_cast<uint32_t>(FrameKind::kStdout),
                                static_cast<uint32_t>(orvogs::kMaxFramePayload + 1)};
    ASSERT_EQ(write(Writer(), header, sizeof header), static_cast<ssize_t>(sizeof header));
    FrameReader reader;
    Frame frame;
    EXPECT_EQ(reader.Fill(Reader()), FrameReader::kRead);
    EXPECT_FALSE(reader.Next(&frame));
    EXPECT_EQ(reader.Fill(Reader()), FrameReader::kFailed);

    ASSERT_EQ(write(Writer(), header, sizeof header), static_cast<ssize_t>(sizeof header));
    EXPECT_FALSE(orvogs::ReceiveFrame(Reader(), &frame));
}

// The interpreter's process reads its request and the answers to its
// reads of standard input one whole frame at a time.
TEST_F(RunChannelTest, ReceiveWaitsForAWholeFrameAndSeesTheEnd) {
    std::thread writer([this] {
        EXPECT_TRUE(orvogs::SendText(Writer(), FrameKind::kArgument, "-dSAFER", 7));
        CloseWriter();
    });
    Frame frame;
    ASSERT_TRUE(orvogs::ReceiveFrame(Reader(), &frame));
    EXPECT_EQ(frame.kind, FrameKind::kArgument);
    EXPECT_EQ(frame.payload, "-dSAFER");
    EXPECT_FALSE(orvogs::ReceiveFrame(Reader(), &frame));
    writer.join();
}

// The other side gone, a send fails instead of ending the process.
TEST_F(RunChannelTest, SendingToAClosedChannelFails) {
    close(ends_[1]);
    ends_[1] = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_FALSE(orvogs::SendText(Writer(), FrameKind::kStdout, "x", 1));
}

}  // namespace
