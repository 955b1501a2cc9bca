#include "toolkit/core/table_index_rebuild.h"

#include <memory>
#include <optional>

#include "storage/dbf/dbf_header.h"
#include "storage/dbf/dbf_work_files.h"
#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index_set.h"
#include "storage/mdx/mdx_page_store.h"
#include "storage/mdx/mdx_production_index.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/os_file.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/table_names.h"
#include "toolkit/core/table_progress.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace fs = storage::platform;

namespace {

// The work files of one replacement; whatever is left of them goes when the object does
// (unless the rename took Q).
class WorkFiles {
  public:
    explicit WorkFiles(const std::string& tablePath)
        : work_(storage::createPackWorkTable(tablePath)), index_(work_.stem + ".mdx") {}
    ~WorkFiles() {
        try {
            fs::removeFile(index_);
            work_.file.close();
            fs::removeFile(work_.path);
        } catch (const storage::DbfError&) {
            // left unclaimed: the next open of a table in the folder removes them
        }
    }
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;

    const std::string& index() const { return index_; }

    // R2 and R3: from the claim of Q on, Q is the complete index.
    void commit(storage::DbfDataSet& table, const std::string& indexPath) {
        fs::OsFile claim = fs::OsFile::openExisting(index_, true);
        if (!claim.tryClaimOpenMode(fs::OpenShare::Exclusive)) {
            storage::DbfErrorContext context;
            context.file = index_;
            throw storage::DbfError(storage::DbfErrorKind::LockConflict,
                                    storage::formatMessage("Error on Rename of file %s", {index_}),
                                    context);
        }
        work_.file.close();
        fs::removeFile(work_.path);
        if (fs::exists(indexPath)) {
            fs::copyOwnerAndMode(indexPath, index_);
        }
        storage::DbfHandler& handler = table.handler();
        const bool marked = storage::mdx::marksProductionIndex(handler);
        storage::mdx::markProductionIndex(handler);
        if (!fs::renameReplacesOpenFiles(indexPath)) {
            // Windows and SMB shares rename no file that is open, the new one included. The
            // table has no index file open (CreateTag closed them), and Q is given up just
            // before its rename: a tidying open of the table in between is kept out by the
            // table's exclusive open, and one of another table leaves Q alone.
            claim.close();
        }
        try {
            fs::renameFile(index_, indexPath);
        } catch (const storage::DbfError&) {
            // I is as it was (renameFile puts a file it moved aside back); a table that had
            // no index does not claim one now
            if (!marked) {
                handler.setTableFlags(handler.tableFlags() &
                                      static_cast<std::uint8_t>(~storage::kDbfFlagProductionIndex));
                handler.rewriteHeader();
            }
            throw;
        }
        claim.close();
    }

  private:
    storage::PackWorkTable work_;
    std::string index_;
};

}  // namespace

std::vector<TagDefinition> openTagDefinitions(storage::DbfDataSet& table) {
    std::vector<TagDefinition> tags;
    auto* set = dynamic_cast<storage::mdx::MdxIndexSet*>(table.handler().indexSet());
    if (set == nullptr) {
        return tags;
    }
    for (std::size_t n = 0; n < set->tagCount(); ++n) {
        const storage::mdx::MdxTagHeader& header = set->tagAt(n)->header();
        tags.push_back({set->tagAt(n)->name(), header.expression,
                        header.hasFor ? header.forExpression : std::string(), header.unique,
                        header.descending});
    }
    return tags;
}

std::vector<TagDefinition> indexTagDefinitions(storage::DbfDataSet& table,
                                               const std::string& indexPath) {
    storage::mdx::MdxOpenOptions options = storage::mdx::indexOptionsFor(table.handler());
    options.readWrite = false;  // an empty file stays empty (the engine would write a header)
    options.shared = true;      // a read-only file is claimed shared; the table is ours alone
    options.createIfMissing = false;
    auto index = storage::mdx::MdxIndex::open(indexPath, options);
    if (index->store().size() == 0) {
        // the engine takes an empty file for a new index; beside a table it is one that
        // lost its header and tags
        storage::DbfErrorContext context = storage::mdx::fileContext(index->fileName());
        context.detail = "the file is empty";
        throw storage::DbfError(
            storage::DbfErrorKind::Corrupt,
            storage::formatMessage(storage::mdx::kCorrupted, {index->fileName()}), context);
    }
    std::vector<TagDefinition> tags;
    for (std::size_t n = 0; n < index->tagCount(); ++n) {
        const storage::mdx::MdxTag& tag = index->tagAt(n);
        const storage::mdx::MdxTagHeader& header = tag.header();
        tags.push_back({tag.name(), header.expression,
                        header.hasFor ? header.forExpression : std::string(), header.unique,
                        header.descending});
    }
    index->close();
    return tags;
}

void tryTagDefinitions(storage::DbfDataSet& table, const std::string& indexPath,
                       const std::vector<TagDefinition>& tags) {
    storage::mdx::MdxOpenOptions options = storage::mdx::indexOptionsFor(table.handler());
    options.shared = false;
    auto index = storage::mdx::MdxIndex::openStore(
        std::make_unique<storage::mdx::MdxMemoryStore>(indexPath), options);
    const storage::DbfRecordScan noRecords = [](const storage::DbfRecordVisitor&) {};
    for (const TagDefinition& tag : tags) {
        index->addTag({tag.name, tag.expression, tag.forExpression, !tag.descending, tag.unique},
                      noRecords);
    }
}

bool rebuildProductionIndex(storage::DbfDataSet& table, const std::string& tablePath) {
    const std::string indexPath = indexFileName(tablePath);
    if (!fs::exists(indexPath)) {
        if (storage::mdx::marksProductionIndex(table.handler())) {
            storage::DbfErrorContext context = storage::mdx::fileContext(indexPath);
            context.detail = "the table's header names a production index";
            throw storage::DbfError(
                storage::DbfErrorKind::NotFound,
                storage::formatMessage(storage::mdx::kFileNotFound, {indexPath}), context);
        }
        return false;
    }
    const std::vector<TagDefinition> tags = indexTagDefinitions(table, indexPath);
    if (tags.empty()) {
        return false;
    }
    tryTagDefinitions(table, indexPath, tags);
    // every definition was tried: a tag that fails now fails for another reason
    return replaceProductionIndex(table, tablePath, tags,
                                  [](const TagDefinition&) { return false; });
}

bool replaceProductionIndex(storage::DbfDataSet& table, const std::string& tablePath,
                            const std::vector<TagDefinition>& tags,
                            const BadTagExpression& badExpression) {
    WorkFiles work(tablePath);
    const ProgressScope progress;  // the box goes however the rebuild ends
    std::size_t built = 0;
    try {
        for (const TagDefinition& tag : tags) {
            table.SetOnStatus(progressReporter(cp1251("Построение индекса ") + tag.name));
            try {
                table.CreateTag(work.index(), tag.name, tag.expression, tag.forExpression,
                                tag.unique ? 0 : 1, tag.descending ? 1 : 0);
                ++built;
            } catch (const storage::DbfError& error) {
                if (error.kind() != storage::DbfErrorKind::Argument) {
                    throw;
                }
                ui().endProgress();
                if (!badExpression(tag)) {
                    return false;
                }
            }
        }
        table.SetOnStatus(nullptr);
        if (built == 0) {
            return false;
        }
        work.commit(table, indexFileName(tablePath));
    } catch (...) {
        table.SetOnStatus(nullptr);
        ui().endProgress();
        throw;
    }
    return true;
}

}  // namespace toolkit
