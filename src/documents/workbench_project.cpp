/*
 * Keeps the document tree as a map from id to node, where a node lists its children's ids and the
 * entry of nonode stands above the top level. A structural change has a fixed order: listeners are
 * told before it, the map and child lists change, the cached tree order is marked stale, and
 * listeners are told after it. Absolute positions and levels come from that cached order, which is
 * rebuilt by the next query that needs it. Large deletions and moves are announced as one reset, a
 * default StructureChange. Attributes sit in a separate table indexed by slot, so removing nodes
 * leaves them alone.
 */
#include "documents/workbench_project.h"

#include "documents/node_text.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

namespace hv::documents {

namespace {

// Ids are unique in the process, so an id remembered from a project that was replaced never
// names a node of the new one.
int nextnodeid()
{
    // One counter serves every project in the process, which lets replacewith swap node maps
    // without renumbering. It is atomic so that two threads building projects cannot draw the same
    // id.
    static std::atomic<int> counter{0};
    return ++counter;
}

const QString defaultgroup = QStringLiteral("Новости");

// Above this many separate changes in one command, listeners hear one reset instead.
constexpr int maxsinglechanges = 64;

} // namespace

WorkbenchProject::WorkbenchProject(const QString& programfolder) : programfolder_(programfolder)
{
    // The entry of nonode must exist before the first newnode, which looks its parent up with at()
    // and would throw without it.
    nodes_.emplace(nonode, Node{});
    newnode(nonode, 0, GroupState, 0, defaultgroup);
}

WorkbenchProject::~WorkbenchProject() = default;

// Calls f for each registered listener and tolerates a listener list that changes during the
// calls.
template <class F> void WorkbenchProject::notify(F&& f) const
{
    // The loop runs over a copy because a callback may add or remove listeners, which would
    // invalidate iterators into listeners_. A listener added meanwhile hears only later notices.
    const std::vector<DocumentListener*> listeners = listeners_;
    for (DocumentListener* l : listeners) {
        // A listener that an earlier callback removed may already be destroyed, so each pointer is
        // checked against the live list before it is used.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
    }
}

void WorkbenchProject::addlistener(DocumentListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

// Listeners are not owned: this drops the pointer and deletes nothing. Removing one that was never
// added has no effect.
void WorkbenchProject::removelistener(DocumentListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

const WorkbenchProject::Node* WorkbenchProject::find(int id) const
{
    // The entry of nonode is hidden here although it is in the map, so callers cannot take it for
    // a real node. Methods that accept the top level, such as children and childcount, search
    // nodes_ directly.
    if (id == nonode) return nullptr;
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

WorkbenchProject::Node* WorkbenchProject::find(int id)
{
    // Casting const away is sound because this overload runs only on a project that is not const.
    return const_cast<Node*>(static_cast<const WorkbenchProject*>(this)->find(id));
}

bool WorkbenchProject::contains(int id) const
{
    return find(id) != nullptr;
}

// Rebuilds order_ and the index, row and level stored in each node, if a change made them stale.
// With A and D at the top and B and C under A, order_ becomes A, B, C, D with levels 0, 1, 1, 0.
// The entry of nonode gets no place in it. The cached fields are mutable, so const queries can
// trigger the rebuild.
void WorkbenchProject::ensureorder() const
{
    if (!orderdirty_) return;
    order_.clear();
    order_.reserve(nodes_.size());
    // Depth-first pre-order without recursion: a stack of (parent, next child row).
    std::vector<std::pair<const Node*, size_t>> stack;
    const Node& top = nodes_.at(nonode);
    stack.emplace_back(&top, 0);
    int depth = 0;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            // Leaving a child list returns to its parent's level. Leaving the top list takes depth
            // to -1, but the stack is then empty and the loop ends.
            --depth;
            continue;
        }
        const int id = node->children[next];
        const Node& c = nodes_.at(id);
        c.index = int(order_.size());
        c.row = int(next);
        c.level = depth;
        order_.push_back(id);
        // The step to the next child must come before emplace_back: node and next refer into the
        // stack, and growing it may move its storage and leave them dangling.
        ++next;
        if (!c.children.empty()) {
            stack.emplace_back(&c, 0);
            ++depth;
        }
    }
    orderdirty_ = false;
}

int WorkbenchProject::nodecount() const
{
    // The entry of nonode is in the map but is not a node of the tree, hence the 1 taken off.
    return int(nodes_.size()) - 1;
}

int WorkbenchProject::nodeat(int absoluteindex) const
{
    ensureorder();
    if (absoluteindex < 0 || absoluteindex >= int(order_.size())) return nonode;
    return order_[size_t(absoluteindex)];
}

int WorkbenchProject::absoluteindex(int id) const
{
    const Node* n = find(id);
    if (!n) return -1;
    ensureorder();
    return n->index;
}

int WorkbenchProject::parent(int id) const
{
    const Node* n = find(id);
    return n ? n->parent : nonode;
}

QList<int> WorkbenchProject::children(int id) const
{
    const auto it = nodes_.find(id);
    if (it == nodes_.end()) return {};
    return QList<int>(it->second.children.begin(), it->second.children.end());
}

int WorkbenchProject::childcount(int id) const
{
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? 0 : int(it->second.children.size());
}

int WorkbenchProject::child(int id, int row) const
{
    const auto it = nodes_.find(id);
    if (it == nodes_.end() || row < 0 || row >= int(it->second.children.size())) return nonode;
    return it->second.children[size_t(row)];
}

int WorkbenchProject::row(int id) const
{
    const Node* n = find(id);
    if (!n) return -1;
    // The cached row holds only while the order is current; otherwise the row is searched for
    // among the siblings, at a cost that grows with their number.
    if (!orderdirty_) return n->row;
    // In the middle of a change the order is not rebuilt for every question.
    const auto& siblings = nodes_.at(n->parent).children;
    return int(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
}

int WorkbenchProject::level(int id) const
{
    const Node* n = find(id);
    if (!n) return 0;
    ensureorder();
    return n->level;
}

bool WorkbenchProject::isgroup(int id) const
{
    const Node* n = find(id);
    return n && n->state == GroupState;
}

int WorkbenchProject::state(int id) const
{
    const Node* n = find(id);
    // An unknown id reads as a group, and slot() gives 0 for it, the same defaults as an empty
    // NodeData. Use contains() to tell a missing node from a real one.
    return n ? n->state : GroupState;
}

int WorkbenchProject::slot(int id) const
{
    const Node* n = find(id);
    return n ? n->slot : 0;
}

QString WorkbenchProject::text(int id) const
{
    const Node* n = find(id);
    return n ? n->text : QString();
}

WorkbenchProject::NodeData WorkbenchProject::nodedata(int id) const
{
    const Node* n = find(id);
    if (!n) return {};
    return {n->state, n->slot, n->text};
}

// Climbs from node to the top. The walk stops at nonode before comparing it, so nonode as ancestor
// gives false, even though every node hangs below it.
bool WorkbenchProject::isinsubtree(int node, int ancestor) const
{
    for (int at = node; at != nonode;) {
        if (at == ancestor) return true;
        const Node* n = find(at);
        if (!n) return false;
        at = n->parent;
    }
    return false;
}

DocumentAttributes WorkbenchProject::attributes(int slot) const
{
    // A slot that was never written may lie past the end of the table, because setattribute grows
    // it only for a value that is not empty. It then reads as empty attributes.
    if (slot < 0 || slot >= int(attributes_.size())) return {};
    return attributes_[size_t(slot)];
}

QString WorkbenchProject::documenttext(int id, bool* ok) const
{
    const Node* n = find(id);
    if (!n) {
        if (ok) *ok = false;
        return QString();
    }
    return loadnodetext({n->state, n->slot, n->text}, programfolder_, ok);
}

QString WorkbenchProject::documenttext(int id) const
{
    return documenttext(id, nullptr);
}

QString WorkbenchProject::cachefilename(int id) const
{
    const Node* n = find(id);
    if (!n) return QString();
    return cachecopypath({n->state, n->slot, n->text}, programfolder_);
}

// Every single insertion goes through here. The parent must be nonode or an existing node, since
// at() throws otherwise; the callers check this first. Counters and highlight are left to the
// caller.
int WorkbenchProject::newnode(int parentnode, int position, int nodestate, int nodeslot,
                              const QString& nodetext)
{
    const int id = nextnodeid();
    auto& siblings = nodes_.at(parentnode).children;
    // A position outside the list is pulled to its nearest end. This comes before the notice, so
    // listeners are told the row the node will really take.
    position = std::clamp(position, 0, int(siblings.size()));
    const StructureChange change{StructureChange::Insert, parentnode, position, position};
    notify([&](DocumentListener& l) { l.structureabouttochange(change); });
    Node node;
    node.parent = parentnode;
    node.state = nodestate;
    node.slot = nodeslot;
    node.text = nodetext;
    // The map entry is made before the id joins the child list, since the order rebuild looks up
    // each listed child with at().
    nodes_.emplace(id, std::move(node));
    auto& list = nodes_.at(parentnode).children;
    list.insert(list.begin() + position, id);
    structurechanged();
    notify([&](DocumentListener& l) { l.structurechanged(change); });
    return id;
}

int WorkbenchProject::addgroup(const QString& name, int groupslot)
{
    const int id = newnode(nonode, childcount(nonode), GroupState, groupslot, name);
    clearhighlightafterchange();
    return id;
}

int WorkbenchProject::insertsubgroup(int parentgroup, const QString& name)
{
    if (!isgroup(parentgroup)) return nonode;
    const int id = newnode(parentgroup, 0, GroupState, 0, name);
    clearhighlightafterchange();
    return id;
}

int WorkbenchProject::adddocument(int group, const QString& path)
{
    if (group != nonode && !find(group)) return nonode;
    // The document takes the counter's present value and the counter then moves on: with the
    // counter at 1, the document gets slot 1 and the next one slot 2. Both counters change after
    // the structure notices, so counterschanged is the notice that announces their new values.
    const int id = newnode(group, childcount(group), UnchangedState, doc_slot_counter_, path);
    ++doc_slot_counter_;
    ++doc_count_;
    notify([](DocumentListener& l) { l.counterschanged(); });
    clearhighlightafterchange();
    return id;
}

int WorkbenchProject::insertdocumentafter(int sibling, const QString& path)
{
    const Node* s = find(sibling);
    if (!s) return nonode;
    // The new row is counted before the insertion: after a sibling in row 2 the document goes to
    // row 3, and later siblings move down by one.
    const int id = newnode(s->parent, row(sibling) + 1, UnchangedState, doc_slot_counter_, path);
    ++doc_slot_counter_;
    ++doc_count_;
    notify([](DocumentListener& l) { l.counterschanged(); });
    clearhighlightafterchange();
    return id;
}

int WorkbenchProject::appendnode(int parentnode, int nodestate, int nodeslot,
                                 const QString& nodetext)
{
    if (parentnode != nonode && !find(parentnode)) return nonode;
    // Unlike adddocument, this leaves the highlight as well as the counters untouched, so whoever
    // builds a tree this way sets the counters separately.
    return newnode(parentnode, childcount(parentnode), nodestate, nodeslot, nodetext);
}

// Erases the node and its descendants, with their marks, from the maps. It does not take id out of
// its parent's child list; the caller must do that before the tree order is next rebuilt, or at()
// would throw on the missing id.
void WorkbenchProject::removesubtree(int id)
{
    std::vector<int> pending{id};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const auto it = nodes_.find(at);
        if (it == nodes_.end()) continue;
        pending.insert(pending.end(), it->second.children.begin(), it->second.children.end());
        longmarks_.erase(at);
        nodes_.erase(it);
    }
}

int WorkbenchProject::recountdocuments() const
{
    int count = 0;
    for (const auto& [id, node] : nodes_) {
        if (id != nonode && node.state != GroupState) ++count;
    }
    return count;
}

void WorkbenchProject::deletenodes(const std::vector<int>& ids)
{
    // The set drops duplicates, and ids that name no node are skipped.
    std::unordered_set<int> selected;
    for (int id : ids) {
        if (find(id)) selected.insert(id);
    }
    // The topmost selected nodes; the others go with their ancestors.
    std::vector<int> roots;
    for (int id : selected) {
        bool covered = false;
        // A node with a selected ancestor is left out. This also ensures that no remaining root's
        // parent is deleted by another root, so the parents looked up below stay in the map.
        for (int at = parent(id); at != nonode; at = parent(at)) {
            if (selected.count(at)) {
                covered = true;
                break;
            }
        }
        if (!covered) roots.push_back(id);
    }
    if (!roots.empty()) {
        // Per parent, the rows to remove from the last to the first, in runs of neighbours;
        // each parent's children are looked through once.
        const std::unordered_set<int> rootset(roots.begin(), roots.end());
        std::unordered_map<int, std::vector<int>> rowsbyparent;
        for (int id : roots) rowsbyparent.try_emplace(find(id)->parent);
        for (auto& [p, rows] : rowsbyparent) {
            const auto& siblings = nodes_.at(p).children;
            for (int r = int(siblings.size()) - 1; r >= 0; --r) {
                if (rootset.count(siblings[size_t(r)])) rows.push_back(r);
            }
        }
        std::vector<StructureChange> runs;
        for (auto& [p, rows] : rowsbyparent) {
            for (size_t i = 0; i < rows.size();) {
                size_t j = i;
                while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1) ++j;
                // Rows descend, so the run's first row is rows[j] and its last is rows[i].
                // Selected rows 1, 2 and 4 are listed as 4, 2, 1 and give the runs 4 to 4 and 1 to
                // 2. Removing the later run first keeps the row numbers of the earlier one valid.
                runs.push_back({StructureChange::Remove, p, rows[j], rows[i]});
                i = j + 1;
            }
        }
        // The limit counts runs, not nodes: a thousand neighbouring rows are one run and are still
        // announced singly.
        if (int(runs.size()) > maxsinglechanges) {
            // One pass per parent, told as one reset.
            const StructureChange resetchange{};
            notify([&](DocumentListener& l) { l.structureabouttochange(resetchange); });
            for (auto& [p, rows] : rowsbyparent) {
                auto& siblings = nodes_.at(p).children;
                std::vector<int> kept;
                kept.reserve(siblings.size() - rows.size());
                for (int id : siblings) {
                    if (rootset.count(id))
                        removesubtree(id);
                    else
                        kept.push_back(id);
                }
                nodes_.at(p).children.swap(kept);
            }
            structurechanged();
            notify([&](DocumentListener& l) { l.structurechanged(resetchange); });
        } else {
            for (const StructureChange& run : runs) {
                notify([&](DocumentListener& l) { l.structureabouttochange(run); });
                auto& siblings = nodes_.at(run.parent).children;
                // Erasing map entries does not invalidate references to other entries, so siblings
                // stays usable while the subtrees go. The ids leave the list only after this loop,
                // which keeps the row numbers steady.
                for (int r = run.first; r <= run.last; ++r) removesubtree(siblings[size_t(r)]);
                auto& list = nodes_.at(run.parent).children;
                list.erase(list.begin() + run.first, list.begin() + run.last + 1);
                structurechanged();
                notify([&](DocumentListener& l) { l.structurechanged(run); });
            }
        }
        // A deleted group may have held any number of documents, so they are counted afresh from
        // the tree. The slot counter stays as it is, so deleting does not free slots for new
        // documents.
        doc_count_ = recountdocuments();
        notify([](DocumentListener& l) { l.counterschanged(); });
    }
    if (childcount(nonode) == 0) newnode(nonode, 0, GroupState, 0, defaultgroup);
    clearhighlightafterchange();
}

bool WorkbenchProject::canmove(const std::vector<int>& ids, int current, int target) const
{
    if (!isgroup(target) || ids.empty()) return false;
    // Only the dragged node's parent counts here. Other nodes in ids may already be children of
    // target; movenodes then puts them at its end.
    if (find(current) && parent(current) == target) return false;
    for (int id : ids) {
        // Putting a node under itself or its own descendant would close a loop cut off from the
        // top level. The test covers target itself, as isinsubtree counts a node as part of its
        // own subtree.
        if (find(id) && isinsubtree(target, id)) return false;
    }
    return true;
}

bool WorkbenchProject::movenodes(const std::vector<int>& ids, int current, int target)
{
    if (!canmove(ids, current, target)) return false;
    std::vector<int> moving;
    for (int id : ids) {
        if (find(id)) moving.push_back(id);
    }
    // The sort compares cached indexes, so the order must be current first. Equal ids end up side
    // by side, which is what unique needs to drop duplicates.
    ensureorder();
    std::sort(moving.begin(), moving.end(),
              [this](int a, int b) { return find(a)->index < find(b)->index; });
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    const bool reset = int(moving.size()) > maxsinglechanges;
    const StructureChange resetchange{};
    if (reset) notify([&](DocumentListener& l) { l.structureabouttochange(resetchange); });
    // A selected node below another selected node is moved on its own too: if a group and its
    // child are both in ids, the child leaves the group and lands after it in target.
    for (int id : moving) {
        Node* n = find(id);
        auto& from = nodes_.at(n->parent).children;
        // The row is looked up anew for each node, because earlier moves may have shifted it.
        const int fromrow = int(std::find(from.begin(), from.end(), id) - from.begin());
        // The destination row is counted before the node is taken out. Moving row 0 of a target
        // with three children gives destination 3, though the node ends in row 2.
        const StructureChange change{StructureChange::Move, n->parent, fromrow, fromrow, target,
                                     childcount(target)};
        if (!reset) notify([&](DocumentListener& l) { l.structureabouttochange(change); });
        from.erase(from.begin() + fromrow);
        nodes_.at(target).children.push_back(id);
        n->parent = target;
        structurechanged();
        if (!reset) notify([&](DocumentListener& l) { l.structurechanged(change); });
    }
    if (reset) notify([&](DocumentListener& l) { l.structurechanged(resetchange); });
    clearhighlightafterchange();
    return true;
}

// Shared by clearlist and newproject, which differ only in keeplists.
void WorkbenchProject::resetall(bool keeplists)
{
    const StructureChange change{};
    notify([&](DocumentListener& l) { l.structureabouttochange(change); });
    nodes_.clear();
    nodes_.emplace(nonode, Node{});
    longmarks_.clear();
    attributes_.clear();
    // The group is put in by hand because newnode would send its own insert notices in the middle
    // of the reset.
    const int id = nextnodeid();
    Node group;
    group.text = defaultgroup;
    group.slot = -1;
    nodes_.emplace(id, std::move(group));
    nodes_.at(nonode).children.push_back(id);
    doc_count_ = 0;
    doc_slot_counter_ = 1;
    highlight_on_ = false;
    structurechanged();
    notify([&](DocumentListener& l) { l.structurechanged(change); });
    notify([](DocumentListener& l) { l.counterschanged(); });
    notify([](DocumentListener& l) { l.highlightchanged(); });
    if (!keeplists) {
        pictures_.clear();
        tags_.clear();
        notify([](DocumentListener& l) { l.picturelistchanged(true); });
        notify([](DocumentListener& l) { l.tagstextchanged(); });
    }
}

// Afterwards the tree has no group at all, unlike after deletenodes or resetall, so the caller has
// to add nodes.
void WorkbenchProject::clearnodes()
{
    const StructureChange change{};
    notify([&](DocumentListener& l) { l.structureabouttochange(change); });
    nodes_.clear();
    nodes_.emplace(nonode, Node{});
    longmarks_.clear();
    structurechanged();
    notify([&](DocumentListener& l) { l.structurechanged(change); });
}

void WorkbenchProject::clearlist()
{
    resetall(true);
}

void WorkbenchProject::newproject()
{
    resetall(false);
}

// Contents are swapped, so other ends up with this project's former data. Listeners and the
// program folder stay with their own project, and only the listeners registered here are told.
void WorkbenchProject::replacewith(WorkbenchProject& other)
{
    const StructureChange change{};
    notify([&](DocumentListener& l) { l.structureabouttochange(change); });
    nodes_.swap(other.nodes_);
    attributes_.swap(other.attributes_);
    longmarks_.swap(other.longmarks_);
    std::swap(doc_count_, other.doc_count_);
    std::swap(doc_slot_counter_, other.doc_slot_counter_);
    std::swap(highlight_on_, other.highlight_on_);
    pictures_.swap(other.pictures_);
    tags_.swap(other.tags_);
    structurechanged();
    // The cached orders are not swapped, so each project still holds the order of its former tree
    // and both must be marked stale.
    other.structurechanged();
    notify([&](DocumentListener& l) { l.structurechanged(change); });
    notify([](DocumentListener& l) { l.counterschanged(); });
    notify([](DocumentListener& l) { l.highlightchanged(); });
    notify([](DocumentListener& l) { l.picturelistchanged(true); });
    notify([](DocumentListener& l) { l.tagstextchanged(); });
}

void WorkbenchProject::setstate(int id, int nodestate)
{
    Node* n = find(id);
    if (!n || n->state == nodestate) return;
    n->state = nodestate;
    notify([&](DocumentListener& l) { l.nodechanged(id); });
}

void WorkbenchProject::settext(int id, const QString& nodetext)
{
    Node* n = find(id);
    if (!n || n->text == nodetext) return;
    n->text = nodetext;
    notify([&](DocumentListener& l) { l.nodechanged(id); });
}

void WorkbenchProject::setattribute(int slot, AttributeField field, const QString& value)
{
    if (slot < 0) return;
    if (slot >= int(attributes_.size())) {
        // An empty value past the end already reads as empty, so the table does not grow for it.
        // Writing text to slot 5 of a table of 2 resizes it to 6 and leaves slots 2 to 4 empty.
        if (value.isEmpty()) return;
        attributes_.resize(size_t(slot) + 1);
    }
    QString& stored = attributes_[size_t(slot)].field(field);
    if (stored == value) return;
    stored = value;
    notify([&](DocumentListener& l) { l.attributeschanged(slot); });
}

void WorkbenchProject::setdoc_count(int count)
{
    if (doc_count_ == count) return;
    doc_count_ = count;
    notify([](DocumentListener& l) { l.counterschanged(); });
}

void WorkbenchProject::setdoc_slot_counter(int counter)
{
    if (doc_slot_counter_ == counter) return;
    doc_slot_counter_ = counter;
    notify([](DocumentListener& l) { l.counterschanged(); });
}

void WorkbenchProject::sethighlight_on(bool on)
{
    if (highlight_on_ == on) return;
    highlight_on_ = on;
    notify([](DocumentListener& l) { l.highlightchanged(); });
}

bool WorkbenchProject::longmark(int id) const
{
    const auto it = longmarks_.find(id);
    return it != longmarks_.end() && it->second;
}

void WorkbenchProject::setlongmark(int id, bool marked)
{
    if (!find(id)) return;
    if (marked)
        longmarks_[id] = true;
    else
        longmarks_.erase(id);
    // Marks are shown only while the flag is on, so a change made with the flag off needs no
    // notice.
    if (highlight_on_) notify([](DocumentListener& l) { l.highlightchanged(); });
}

void WorkbenchProject::resetpodsvetka()
{
    // Worked out before clearing, so that listeners hear nothing when there was neither a flag nor
    // a mark.
    const bool had = highlight_on_ || !longmarks_.empty();
    highlight_on_ = false;
    longmarks_.clear();
    if (had) notify([](DocumentListener& l) { l.highlightchanged(); });
}

void WorkbenchProject::clearhighlightafterchange()
{
    resetpodsvetka();
}

void WorkbenchProject::appendpicture(const QString& path)
{
    pictures_.append(path);
    // The flag passed here is false because the earlier entries keep their places; a replaced or
    // emptied list is announced with true.
    notify([](DocumentListener& l) { l.picturelistchanged(false); });
}

void WorkbenchProject::setpicturelist(const QStringList& paths)
{
    pictures_ = paths;
    notify([](DocumentListener& l) { l.picturelistchanged(true); });
}

void WorkbenchProject::settagstext(const QString& text)
{
    if (tags_ == text) return;
    tags_ = text;
    notify([](DocumentListener& l) { l.tagstextchanged(); });
}

// Walks the tree in absolute order through the DocumentSource interface and stops at the first
// changed document. An empty tree gives false.
bool hasunsaveddocuments(const DocumentSource& project)
{
    for (int i = 0; i < project.nodecount(); ++i) {
        if (project.state(project.nodeat(i)) == ChangedState) return true;
    }
    return false;
}

} // namespace hv::documents
