// The handler's side of the index interface, checked against an in-memory model index:
// the order of calls around writes, the before-image handed to key updates, tag-order
// navigation with hidden records skipped, and the rebuild after pack and zap.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/dbf/dbf_index_set.h"
#include "storage/dbf/dbf_table_builder.h"
#include "storage/dbf/tests/test_support.h"

namespace storage {
namespace {

using dbftest::TempDir;

// One ascending tag on a field, kept as a sorted map of (key, record number).
class ModelIndex : public DbfIndexSet {
  public:
    // The log is borrowed and must outlive the index. Every lock, key update and rebuild is
    // appended to it in order.
    ModelIndex(DbfFieldDef field, std::vector<std::string>* log)
        : field_(std::move(field)), log_(log) {}

    void lockForWrite() override { log_->push_back("lock"); }
    void unlockAfterWrite() noexcept override { log_->push_back("unlock"); }
    // Entries are keyed by (key, record number), so equal keys stay distinct and are ordered by
    // record number.
    void recordAppended(std::uint32_t n, const char* record) override {
        log_->push_back("add " + std::to_string(n) + " " + key(record));
        entries_.emplace(std::pair(key(record), n), n);
        failIfAsked();  // after the entry: a file of several took the key, the next failed
        // The cursor moves to the new entry only when the update succeeds: a failure throws first
        // and leaves the cursor where it was.
        placeOn(n, record);
    }
    // The before-image must be the record as the index holds it. With any other image the erase
    // finds nothing and the old key stays next to the new one.
    void recordReplaced(std::uint32_t n, const char* before, const char* after) override {
        log_->push_back("change " + std::to_string(n) + " " + key(before) + "->" + key(after));
        entries_.erase(std::pair(key(before), n));
        entries_.emplace(std::pair(key(after), n), n);
        failIfAsked();
    }
    // An undo cannot fail: there is no failIfAsked here, so taking a record back after a failed
    // add always goes through.
    void recordTakenBack(std::uint32_t n, const char* record) override {
        log_->push_back("take back " + std::to_string(n) + " " + key(record));
        entries_.erase(std::pair(key(record), n));
    }
    // The next key update raises an I/O error, as a full disk does.
    void failNextUpdate() { failNext_ = true; }
    // The keys with their record numbers, in tag order; the record numbers held as map values are
    // left out.
    std::vector<std::pair<std::string, std::uint32_t>> entries() const {
        std::vector<std::pair<std::string, std::uint32_t>> v;
        for (const auto& e : entries_) {
            v.push_back(e.first);
        }
        return v;
    }
    // The new entries are built apart from the live ones, so abandonRebuild leaves the current
    // index untouched. The file name argument is ignored.
    void prepareRebuild(const DbfRecordScan& scan, const std::string&) override {
        prepared_.clear();
        scan([&](std::uint32_t n, const char* record) {
            prepared_.emplace(std::pair(key(record), n), n);
        });
    }
    // The cursor is reset because it pointed into the replaced map.
    void commitRebuild() override {
        entries_ = std::move(prepared_);
        prepared_.clear();
        cursor_ = entries_.end();
        log_->push_back("rebuild " + std::to_string(entries_.size()));
    }
    void abandonRebuild() noexcept override { prepared_.clear(); }
    [[noreturn]] void raiseRecordOutside(std::uint32_t n) const override {
        throw DbfError(DbfErrorKind::Corrupt, "record " + std::to_string(n) + " outside");
    }
    void flush() override {}
    bool hasCurrentTag() const override { return true; }
    std::uint32_t first() override { return at(entries_.begin()); }
    // An empty map gives 0 here, just as first() does through at().
    std::uint32_t last() override { return entries_.empty() ? 0 : at(std::prev(entries_.end())); }
    // Stepping off the last entry gives 0 and leaves the cursor at end, so a further next() also
    // gives 0.
    std::uint32_t next() override { return cursor_ == entries_.end() ? 0 : at(std::next(cursor_)); }
    // At the first entry, or with no position, this gives 0 without moving the cursor.
    std::uint32_t prior() override {
        return cursor_ == entries_.begin() || cursor_ == entries_.end() ? 0
                                                                        : at(std::prev(cursor_));
    }
    // A record with no entry, such as a taken-back one, leaves the cursor at end, so next() and
    // prior() then give 0.
    void placeOn(std::uint32_t n, const char* record) override {
        cursor_ = entries_.find(std::pair(key(record), n));
    }

  private:
    void failIfAsked() {
        if (failNext_) {
            failNext_ = false;
            throw DbfError(DbfErrorKind::Io, "Error writing to file index");
        }
    }
    bool failNext_ = false;
    using Entries = std::map<std::pair<std::string, std::uint32_t>, std::uint32_t>;
    // The field's raw bytes, blanks included: "c" in a width-3 field is the key "c  ".
    std::string key(const char* record) const { return {record + field_.offset, field_.width}; }
    std::uint32_t at(Entries::iterator it) {
        cursor_ = it;
        return it == entries_.end() ? 0 : it->second;
    }

    DbfFieldDef field_;
    std::vector<std::string>* log_;
    Entries entries_;
    Entries prepared_;
    // entries_ is declared before cursor_, so entries_.end() is already valid when this
    // initializer runs.
    Entries::iterator cursor_ = entries_.end();
};

// The walk goes forward from the top until eof, or backward from the bottom until bof, collecting
// field 1 of each record it lands on.
std::vector<std::string> walk(DbfHandler& table, bool backward) {
    std::vector<std::string> ids;
    if (backward) {
        for (table.go(kDbfGoBottom); !table.bof(); table.go(kDbfGoPrevious)) {
            ids.push_back(table.text(1));
        }
    } else {
        for (table.go(kDbfGoTop); !table.eof(); table.go(kDbfGoNext)) {
            ids.push_back(table.text(1));
        }
    }
    return ids;
}

TEST(DbfHandlerIndexSet, WritesNavigationAndRebuilds) {
    TempDir dir;
    const std::string path = dir.file("I.DBF");
    DbfTableBuilder::create(path, {{"ID", 'C', 3, 0}});
    DbfHandler table(path, false, true);
    table.open();
    std::vector<std::string> log;
    table.setIndexSet(std::make_unique<ModelIndex>(table.fields()[0], &log));

    // Records 1 to 4 get c, a, d, b, so tag order differs from record order.
    for (const char* id : {"c", "a", "d", "b"}) {
        table.blankRecord();
        table.setText(1, id);
        table.append();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"lock", "add 1 c  ", "unlock", "lock", "add 2 a  ",
                                             "unlock", "lock", "add 3 d  ", "unlock", "lock",
                                             "add 4 b  ", "unlock"}));
    EXPECT_EQ(walk(table, false), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(walk(table, true), (std::vector<std::string>{"d", "c", "b", "a"}));

    log.clear();
    // Record 3 holds "d". The change entry shows that the before-key comes from the stored record,
    // not from the edited buffer.
    table.go(3);
    table.setText(1, "aa");
    table.replace(3);
    EXPECT_EQ(log, (std::vector<std::string>{"lock", "change 3 d  ->aa ", "unlock"}));
    table.go(1);
    // Record 1 ("c") keeps its index entry, yet the walk passes over it.
    table.markDeleted();
    EXPECT_EQ(walk(table, false), (std::vector<std::string>{"a", "aa", "b"}))
        << "the deleted record is skipped in tag order";

    log.clear();
    // Pack drops record 1 and rebuilds through prepare and commit over the 3 remaining records. No
    // lock or unlock is logged around it.
    table.pack();
    EXPECT_EQ(log, (std::vector<std::string>{"rebuild 3"}));
    EXPECT_EQ(walk(table, false), (std::vector<std::string>{"a", "aa", "b"}));
    log.clear();
    table.zap();
    EXPECT_EQ(log, (std::vector<std::string>{"rebuild 0"}));
    // On an empty tag, going to the top sets both eof and bof.
    table.go(kDbfGoTop);
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
}

// The table file without the date and change stamp of its header, which every write of
// the header moves.
std::vector<std::uint8_t> withoutStamp(std::vector<std::uint8_t> bytes) {
    // Bytes 1 to 3 and 16 to 19 are zeroed. The record count at 4 to 7 is kept, so a count left
    // raised by a failed append still shows.
    std::fill(bytes.begin() + 1, bytes.begin() + 4, 0);
    std::fill(bytes.begin() + 16, bytes.begin() + 20, 0);
    return bytes;
}

// A key update that fails takes the record back: an append leaves the file byte for byte
// as it was (no fragment over the end mark, the old count), a replace leaves the old
// image; the model index holds the old keys; the error reaches the caller.
TEST(DbfHandlerIndexSet, ARecordWhoseKeysFailIsTakenBack) {
    struct Case {
        const char* name;
        std::int32_t record;  // 0: an append
        std::vector<std::string> log;
    };
    // A failed add is undone by a take-back, and a failed change by a reverse change. Replacing
    // record 9 of 2 records is treated as an append and takes number 3.
    const Case cases[] = {
        {"append", 0, {"lock", "add 3 x  ", "take back 3 x  ", "unlock"}},
        {"replace", 2, {"lock", "change 2 b  ->x  ", "change 2 x  ->b  ", "unlock"}},
        {"replace past the end", 9, {"lock", "add 3 x  ", "take back 3 x  ", "unlock"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("I.DBF");
        DbfTableBuilder::create(path, {{"ID", 'C', 3, 0}});
        DbfHandler table(path, true, true);
        table.open();
        std::vector<std::string> log;
        auto owned = std::make_unique<ModelIndex>(table.fields()[0], &log);
        ModelIndex& index = *owned;
        table.setIndexSet(std::move(owned));
        for (const char* id : {"a", "b"}) {
            table.blankRecord();
            table.setText(1, id);
            table.append();
        }
        const auto bytes = withoutStamp(dbftest::readFile(path));
        const auto keys = index.entries();
        log.clear();
        if (c.record == 0) {
            table.blankRecord();
        } else {
            // The past-the-end case sits on record 2, so that its position can be checked
            // afterwards.
            table.go(std::min(c.record, 2));
        }
        const std::uint32_t position = table.recordNumber();
        table.setText(1, "x");
        // The failure is armed for the next add or change, and it fires after the entry went in,
        // so the handler must take it back.
        index.failNextUpdate();
        EXPECT_EQ(dbftest::errorOf([&] {
                      if (c.record == 0) {
                          table.append();
                      } else {
                          table.replace(c.record);
                      }
                  }),
                  "Error writing to file index")
            << c.name;
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(withoutStamp(dbftest::readFile(path)), bytes) << c.name;
        EXPECT_EQ(index.entries(), keys) << c.name;
        EXPECT_EQ(table.recordCount(), 2u) << c.name;
        EXPECT_EQ(table.recordNumber(), position) << c.name << ": the position as before";
        // The failed write must release its own lock, just as the successful writes logged an
        // unlock.
        EXPECT_EQ(table.lockCount(), 0) << c.name << ": no lock left";
        table.blankRecord();
        table.setText(1, "y");
        table.append();
        // Number 3 is still free: the failed append used up no record number.
        EXPECT_EQ(table.recordNumber(), 3u) << c.name << ": the next append takes number 3";
        // "x" appears nowhere in the walk: neither the file nor the index kept it.
        EXPECT_EQ(walk(table, false), (std::vector<std::string>{"a", "b", "y"})) << c.name;
    }
}

}  // namespace
}  // namespace storage
