/*
 * Tests the autosave file's reader and writer through real files in a temporary folder. Each test
 * either writes bytes or a tree to autosave.qrs and reads it back with AutosaveFile::read, or
 * compares what AutosaveFile::write left on disk byte for byte. The reader must answer every
 * malformed, oversized, too deeply nested or non-regular input with an invalid tree. The writer
 * must leave the old file untouched when the new one cannot be written whole. A last test pins the
 * folder the file lives in.
 */
#include "app/AutosaveFile.h"

#include "TemporaryHome.h"
#include "shared/PropertyIDs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Builds one byte per value: append copies the first byte in memory of each int, which on a
// little-endian machine is its low byte, so 0xff stays 0xff and 'm' stays 'm'.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}

class AutosaveFileTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    // The temporary file's path is used as a folder: SetUp creates it as a directory and TearDown
    // removes it with everything in it.
    juce::File folder = folderHolder.getFile();
    juce::File file = folder.getChildFile ("autosave.qrs");

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // Replaces the file with exactly these bytes, then reads it the way the client does.
    juce::ValueTree readBytes (const juce::MemoryBlock& bytes)
    {
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return AutosaveFile::read (file);
    }
};

struct UnreadableCase
{
    const char* what;
    juce::MemoryBlock bytes;
};

TEST_F (AutosaveFileTest, FilesThatHoldNoWellFormedTreeYieldNone)
{
    juce::MemoryBlock garbage (300);
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());

    // A child in a child in a child ...: type "a", no properties, one child.
    juce::MemoryBlock deep;

    for (int i = 0; i < 100000; ++i)
        deep.append ("a\0\0\1\1", 5);

    // The innermost child has no children, so the chain is complete and only its depth can make it
    // unreadable.
    deep.append ("a\0\0\0", 4);

    juce::MemoryBlock large (AutosaveFile::maxFileSize + 1, true);
    // A well-formed empty masterNode (the name, its terminator, no properties, no children)
    // followed by zeros up to one byte over the limit; since bytes after a tree are ignored, only
    // the size can reject it.
    large.copyFrom ("masterNode\0\0\0", 0, 13);

    // "cut short" keeps the first 10 bytes, which end inside the type name masterNode before its
    // terminator.
    const UnreadableCase cases[] = {
        { "empty file", {} },
        { "three zero bytes", bytesOf ({ 0, 0, 0 }) },
        { "empty type name and a property", bytesOf ({ 0, 1, 1, 'a', 0, 0, 0 }) },
        { "garbage", garbage },
        { "property count beyond the file", bytesOf ({ 'm', 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "negative property count", bytesOf ({ 'm', 0, 0x81, 1, 0 }) },
        { "child count beyond the file", bytesOf ({ 'm', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "value larger than the file", bytesOf ({ 'm', 0, 1, 1, 'w', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }) },
        { "array with a huge count", bytesOf ({ 'm', 0, 1, 1, 'a', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }) },
        { "int value of the wrong size", bytesOf ({ 'm', 0, 1, 1, 'w', 0, 1, 2, 1, 0xe8, 0 }) },
        { "string that is not UTF-8", bytesOf ({ 'm', 0, 1, 1, 'u', 0, 1, 3, 5, 0xc3, 0, 0 }) },
        { "type name that is not UTF-8", bytesOf ({ 0xff, 0, 0, 0 }) },
        { "type name with bytes that do not continue a character", bytesOf ({ 'm', 0xe8, 0xe8, 0xe8, 0, 0, 0 }) },
        { "cut short", juce::MemoryBlock (streamOf (juce::ValueTree ("masterNode", { { "windowWidth", 1200 } })).getData(), 10) },
        { "nested deeper than any real file", deep },
        { "larger than a megabyte", large },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case must yield an invalid tree; the trace names the one that did not.
        EXPECT_FALSE (readBytes (c.bytes).isValid());
    }
}

TEST_F (AutosaveFileTest, NoFileYieldsNoTree)
{
    // Only the folder exists here, since SetUp never creates the file.
    EXPECT_FALSE (AutosaveFile::read (file).isValid());
}

TEST_F (AutosaveFileTest, ATreeOfAnyShapeIsKeptWhole)
{
    // Text, a number stored as text, a double, a 64-bit int and a bool, plus a child and a nested
    // array below, under a type other than masterNode: the read tree must match all of it.
    juce::ValueTree tree ("SomethingElse", { { "colour", "blue" }, { PropertyIDs::windowWidth, "1200" }, { "ratio", 0.5 }, { "big", (juce::int64) 1 << 40 }, { "flag", true } });
    tree.appendChild (juce::ValueTree ("child", { { "n", 1 } }), nullptr);
    tree.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3 } }, nullptr);

    const auto read = readBytes (streamOf (tree));
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // Bytes that an older, longer file left behind the tree are ignored.
    auto withTail = streamOf (tree);
    withTail.append ("leftover", 8);
    EXPECT_TRUE (readBytes (withTail).isEquivalentTo (tree));
}

TEST_F (AutosaveFileTest, WritesExactlyTheTreeInItsPropertyOrder)
{
    juce::ValueTree tree (AutosaveFile::treeType);
    tree.setProperty (PropertyIDs::autoConnectionUrl, "http://10.0.0.5:51561", nullptr);
    tree.setProperty (PropertyIDs::windowWidth, 1000, nullptr);
    tree.setProperty (PropertyIDs::windowHeight, 700, nullptr);

    ASSERT_TRUE (AutosaveFile::write (tree, file));

    // Texts end with a 0 byte; counts and sizes are the framework's compressed ints (a byte
    // count, then little-endian bytes); an int value is its size 5, the marker 1 and 4 bytes.
    juce::MemoryBlock expected;
    const auto text = [&] (const char* t) { expected.append (t, std::strlen (t) + 1); };
    const auto bytes = [&] (std::initializer_list<int> b) { expected.append (bytesOf (b).getData(), b.size()); };

    text ("masterNode");
    // One byte holding 3, the property count.
    bytes ({ 1, 3 });
    text ("autoConnectionUrl");
    // The size 23 counts the marker 5, the URL's 21 characters and their terminator.
    bytes ({ 1, 23, 5 });
    text ("http://10.0.0.5:51561");
    text ("windowWidth");
    // 1000 is 0x03e8 and, below, 700 is 0x02bc, hence e8 03 and bc 02 as the first of the four
    // bytes.
    bytes ({ 1, 5, 1, 0xe8, 0x03, 0, 0 });
    text ("windowHeight");
    bytes ({ 1, 5, 1, 0xbc, 0x02, 0, 0 });
    // A count of no bytes stands for zero children.
    bytes ({ 0 });

    juce::MemoryBlock written;
    file.loadFileAsData (written);
    EXPECT_EQ (written, expected);

    // A tree that holds nothing is written in the framework's three-byte form.
    ASSERT_TRUE (AutosaveFile::write (juce::ValueTree(), file));
    juce::MemoryBlock emptyForm;
    file.loadFileAsData (emptyForm);
    EXPECT_EQ (emptyForm, bytesOf ({ 0, 0, 0 }));

    // Nothing else is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The pattern .* finds the hidden files the count above skipped, and none may remain.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (AutosaveFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    const juce::ValueTree old ("masterNode", { { PropertyIDs::windowWidth, 800 } });
    ASSERT_TRUE (AutosaveFile::write (old, file));
    // The bytes the old file must still hold after the failed write.
    const auto before = streamOf (old);

    // Files may not grow beyond a few bytes: every write of a larger tree fails (even as root).
    rlimit original {};
    getrlimit (RLIMIT_FSIZE, &original);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit tiny = original;
    // 16 bytes is less than the larger tree needs, so its write cannot complete.
    tiny.rlim_cur = 16;
    setrlimit (RLIMIT_FSIZE, &tiny);

    juce::ValueTree larger ("masterNode", { { PropertyIDs::autoConnectionUrl, "http://192.168.100.200:51561" }, { PropertyIDs::windowWidth, 1000 } });
    const auto saved = AutosaveFile::write (larger, file);

    // Restored at once, so reading the file back and the framework's own output are not limited.
    setrlimit (RLIMIT_FSIZE, &original);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
    // One file only: the failed write left nothing of its own in the folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    // A folder that does not exist cannot be saved into either, and says so.
    EXPECT_FALSE (AutosaveFile::write (larger, folder.getChildFile ("missing").getChildFile ("autosave.qrs")));
}

TEST_F (AutosaveFileTest, WhatIsNotARegularFileIsIgnoredAndReplaced)
{
    const auto path = file.getFullPathName().toStdString();
    const struct
    {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        // Opened for reading the ordinary way, a named pipe without a writer waits for good.
        { "a named pipe", [&] { return mkfifo (path.c_str(), 0600) == 0; } },
        { "a link to an endless device", [&] { return symlink ("/dev/zero", path.c_str()) == 0; } },
        { "an empty folder", [&] { return file.createDirectory().wasOk(); } },
        { "a socket", [&] {
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             // The address is zeroed and strncpy copies at most one byte less than the field, so
             // the path keeps its terminator.
             std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
             const auto fd = socket (AF_UNIX, SOCK_STREAM, 0);
             const auto bound = bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
             // Closing the socket leaves its file at the path, which is all the case needs.
             close (fd);
             return bound;
         } },
    };

    const juce::ValueTree tree ("masterNode", { { PropertyIDs::windowWidth, 800 } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A case whose object cannot be made stops the test rather than passing on nothing.
        ASSERT_TRUE (c.make());

        // The read must return with no tree; for the pipe, returning at all is the check.
        EXPECT_FALSE (AutosaveFile::read (file).isValid());
        EXPECT_TRUE (AutosaveFile::write (tree, file));
        // The write must put a regular file in place of what stood there, not write through the
        // link.
        EXPECT_TRUE (file.existsAsFile() && ! file.isSymbolicLink());
        EXPECT_TRUE (AutosaveFile::read (file).isEquivalentTo (tree));
        // Clears the path so the next case can make its object there.
        file.deleteFile();
    }

    // A folder that holds something is never deleted for a save.
    file.getChildFile ("kept").create();
    // The folder holds a file, so the write must fail rather than remove it.
    EXPECT_FALSE (AutosaveFile::write (tree, file));
    EXPECT_TRUE (file.getChildFile ("kept").existsAsFile());
}

TEST (AutosaveFileLocation, IsInTheDocumentsFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quorel/Quorel Client");
    EXPECT_EQ (AutosaveFile::folder(), expected);
}
} // namespace
