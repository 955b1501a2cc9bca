#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/dbf/dbf_handler.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/text/utf8_bytes.h"
#include "tools/dbftool/commands.h"
#include "tools/dbftool/table_condition.h"
#include "tools/dbftool/table_text.h"
#include "tools/dbftool/tag_end.h"

namespace dbftool {

namespace {

// Natural order, or the order of tag `tag` of the production index (whose files are
// returned).
storage::mdx::MdxIndexSet* selectOrder(storage::DbfHandler& table, const std::string& tag) {
    if (tag.empty()) {
        table.selectNaturalOrder();
        return nullptr;
    }
    storage::mdx::MdxIndexSet* indexes =
        storage::mdx::attachProductionIndex(table, storage::mdx::ProductionIndexUse::Read);
    if (indexes == nullptr) {
        throw storage::DbfError(storage::DbfErrorKind::NotFound,
                                storage::formatMessage(storage::mdx::kTagNotFound, {tag}),
                                storage::mdx::fileContext(table.fileName()));
    }
    indexes->selectTag(tag);
    table.setReadAhead(false);
    return indexes;
}

// The listing's lines, converted into one large buffer that goes out in big blocks: one
// look-up per character and no allocation per record or field.
class DumpWriter {
  public:
    DumpWriter(const storage::DbfHandler& table, bool deletedMarks)
        : table_(table),
          utf8_(storage::text::Utf8Bytes::forCodePage(TableText(table).dosCodePage())),
          deletedMarks_(deletedMarks),
          // record number, mark, a tab per field and the line end, with room to spare
          lineSpace_(storage::text::Utf8Bytes::spaceFor(table.recordLength()) + table.fieldCount() +
                     32),
          buffer_(std::max<std::size_t>(kBlock, 2 * lineSpace_)) {}

    void writeRecord() {
        if (buffer_.size() - used_ < lineSpace_) {
            flush();
        }
        char* out = buffer_.data() + used_;
        out = std::to_chars(out, out + 16, table_.recordNumber()).ptr;
        if (deletedMarks_) {
            *out++ = '\t';
            if (table_.isDeleted()) {
                *out++ = '*';
            }
        }
        for (std::size_t i = 1; i <= table_.fieldCount(); ++i) {
            *out++ = '\t';
            out = utf8_.write(table_.textView(i), out);
        }
        *out++ = '\n';
        used_ = static_cast<std::size_t>(out - buffer_.data());
    }

    void flush() {
        std::fwrite(buffer_.data(), 1, used_, stdout);
        used_ = 0;
    }

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    const storage::DbfHandler& table_;
    const storage::text::Utf8Bytes& utf8_;
    bool deletedMarks_;
    std::size_t lineSpace_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace

int runDump(const Args& args) {
    bool deleted = false;
    std::string tag;
    Args words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--deleted") {
            deleted = true;
        } else if (args[i] == "--tag" && i + 1 < args.size() && !args[i + 1].empty()) {
            tag = fromUtf8(args[++i]);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 1) {
        throw UsageError{"expects TABLE [--deleted] [--tag TAG]"};
    }
    storage::DbfHandler table(fromUtf8(words[0]), true, false);
    table.open();
    warnOfFileSizeProblems(table);
    table.setUseDeleted(deleted);
    storage::mdx::MdxIndexSet* indexes = selectOrder(table, tag);
    DumpWriter writer(table, deleted);
    try {
        for (table.go(storage::kDbfGoTop); !table.eof(); table.go(storage::kDbfGoNext)) {
            writer.writeRecord();
        }
        if (indexes != nullptr) {
            requireEndOfTag(*indexes);  // not a damaged entry taken for the end
        }
    } catch (const storage::DbfError&) {
        writer.flush();  // the lines before the fault, then its message
        std::fflush(stdout);
        throw;
    }
    writer.flush();
    return std::fflush(stdout) == 0 ? kOk : kEngine;
}

}  // namespace dbftool
