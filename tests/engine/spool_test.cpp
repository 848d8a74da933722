/*
 * Tests job_save_file, which writes a job's bytes to a path, and the spool helpers around the
 * system spooler. The file tests check an exact round trip, emptying with zero bytes, refusals,
 * and on POSIX, that a short write keeps the old file and a device that fails is not removed. The
 * spool tests check that names are cut into fixed slots at whole UTF-8 characters, that bad
 * arguments return before the spooler is reached, and that a job its verdict refuses is sent to no
 * queue.
 */
#include "engine/spool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "job_fixture.h"
#include "support/scratch.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#endif

TEST(JobFile, SavesEveryByteAndEmptiesOldFiles)
{
    std::string bytes;
    // Every byte value plus CR LF, LF and 0x1A, so any text-mode translation would change what is
    // read back.
    for (int i = 0; i < 256; i++) bytes += (char)i;
    bytes += "\r\n\n\x1a";
    const std::string path = scratch_path("job \xC3\xA9tiquette.bin");
    ASSERT_EQ(job_save_file(path.c_str(), bytes.data(), bytes.size()), ERR_OK);
    std::string back;
    ASSERT_TRUE(scratch_read(path, &back));
    EXPECT_EQ(back, bytes);

    // Saving zero bytes empties the file and does not keep what it held.
    EXPECT_EQ(job_save_file(path.c_str(), nullptr, 0), ERR_OK);
    ASSERT_TRUE(scratch_read(path, &back));
    EXPECT_EQ(back, "");
}

TEST(JobFile, Refusals)
{
    EXPECT_EQ(job_save_file(nullptr, "x", 1), ERR_INVALID);
    const std::string path = scratch_path("never.bin");
    // Null data with a nonzero length is refused, and no file is created.
    EXPECT_EQ(job_save_file(path.c_str(), nullptr, 1), ERR_INVALID);
    EXPECT_FALSE(scratch_exists(path));
    EXPECT_EQ(job_save_file(scratch_path("no such folder/job.bin").c_str(), "x", 1), ERR_IO);
}

#ifndef _WIN32
// Saves under a file-size limit, which makes the write fall short; exits with 0 when the
// failure was reported and the old job is there as it was. _exit leaves the scratch folder.
static void save_past_size_limit(const std::string& path)
{
    // With SIGXFSZ ignored, a write past the limit fails and returns, rather than killing the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string bytes(100000, 'z');
    engine_error e = job_save_file(path.c_str(), bytes.data(), bytes.size());
    std::string old;
    _exit(e == ERR_IO && scratch_read(path, &old) && old == "old job" ? 0 : 1);
}

TEST(JobFile, FailedWriteLeavesTheOldJob)
{
    const std::string path = scratch_path("cut.bin");
    ASSERT_TRUE(scratch_write(path, "old job"));
    // EXPECT_EXIT runs this in a child process, so the file-size limit and the ignored signal
    // never reach the test process.
    EXPECT_EXIT(save_past_size_limit(path), testing::ExitedWithCode(0), "");
}

TEST(JobFile, DeviceThatFailsIsNeverRemoved)
{
    // A node like /dev/full, made in scratch where it may go: the write fails, the device stays.
    const std::string device = scratch_path("full");
    // Making a device node usually needs privileges, so the test is skipped where mknod fails.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
    const std::string bytes(100000, 'z');
    EXPECT_EQ(job_save_file(device.c_str(), bytes.data(), bytes.size()), ERR_IO);
    // A failed write must not remove the path it wrote to.
    EXPECT_TRUE(scratch_exists(device));
}
#endif

TEST(Spool, NameSlotsCutAtWholeCharacters)
{
    const struct {
        std::string name;
        std::string expect;
    } cases[] = {
        {"Zebra ZD230", "Zebra ZD230"},
        {std::string(127, 'q'), std::string(127, 'q')},
        {std::string(200, 'q'), std::string(127, 'q')},
        {std::string(126, 'q') + "\xC3\xA9", std::string(126, 'q')},
        {std::string(125, 'q') + "\xC3\xA9", std::string(125, 'q') + "\xC3\xA9"},
        {std::string(125, 'q') + "\xE8\x8C\xB6", std::string(125, 'q')},
        {std::string(124, 'q') + "\xF0\x9F\x8F\xB7" "x", std::string(124, 'q')},
    };
    for (const auto& c : cases) {
        // The slot is larger than SPOOL_NAME_SIZE and filled with '#', so a missing terminator or
        // a byte past the cut shows up in the string.
        char slot[SPOOL_NAME_SIZE + 8];
        memset(slot, '#', sizeof slot);
        spool_copy_name(slot, c.name.c_str());
        // The cases keep at most 127 bytes. 126 q plus the 2-byte é makes 128, so é is dropped
        // whole, while 125 plus é is 127 and fits. A 3-byte character after 125, or a 4-byte one
        // after 124, is dropped the same way, together with anything after it.
        EXPECT_EQ(std::string(slot), c.expect) << c.name.size();
    }
}

TEST(Spool, ArgumentsAreCheckedBeforeTheSpooler)
{
    char names[2][SPOOL_NAME_SIZE];
    // No room or no array gives 0 queues.
    EXPECT_EQ(spool_list_queues(names, 0), 0);
    EXPECT_EQ(spool_list_queues(nullptr, 2), 0);
    char msg[64] = "untouched";
    EXPECT_EQ(spool_send_raw(nullptr, "x", 1, msg, sizeof msg), ERR_INVALID);
    EXPECT_EQ(spool_send_raw("queue", nullptr, 1, msg, sizeof msg), ERR_INVALID);
    // The message stays as it was, so these refusals come before any message is written.
    EXPECT_STREQ(msg, "untouched");
}

TEST(Spool, ARefusedJobReachesNoQueue)
{
    // The unquoted decimal comma shifts the row past its header: nothing of it may print.
    job_fixture f("Name,Price\nTea,4,50\n", 50.8f, 25.4f, 203, "price");
    const job_request request = {PRINTER_LANG_ZPL, &f.model, &f.table, "t.csv", 0, 1, nullptr, 0};
    job_verdict verdict;
    size_t length = 1;
    char msg[64] = "left from before";
    // The queue does not exist, but the verdict refuses first. The result is ERR_RANGE, the length
    // is reset to 0 and the message is cleared.
    EXPECT_EQ(spool_send_job("no-such-queue", &request, &verdict, &length, msg, sizeof msg), ERR_RANGE);
    EXPECT_EQ(verdict.stop, VERDICT_ROWS);
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(msg, "");
}
