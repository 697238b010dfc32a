/*
 * Turns the name of a pressed button into a BulkOperation and hands it to the frame together with
 * the selected nodes. An operation is made of closures: an optional prepare that checks the inputs
 * and may refuse the run, a transform that receives one document's text and returns the new text,
 * and an optional finish. The closures read the settings store when they run, not when they are
 * built, and many capture this object, so it must outlive the run. What has to last from one
 * document to the next sits in members or in values that prepare and transform share, and prepare
 * sets it up anew for each run.
 */
#include "workbench/bulk_operations.h"

#include "links/link_filters.h"
#include "project/htm_to_txt_options.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/html/html_rewriting.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/tools/synonymizer.h"
#include "workbench/operations.h"

#include <QFileInfo>

namespace hv::workbench {

using namespace documents;
namespace tk = project::toolkeys;

// Copies the picture settings into a plain structure, so the tag builder needs no access to the
// store. Margins and the other values stay as typed text; nothing is checked or converted here.
PictureTagOptions picturetagoptions(const project::SettingsStore& s)
{
    PictureTagOptions t;
    t.prefixon = s.flag(tk::picture_prefix_on);
    t.prefix = s.text(tk::picture_prefix);
    t.floaton = s.flag(tk::picture_float);
    // The right button is asked first, then the centre one: right gives 1, centre gives 2, and 0
    // stands for neither of them being checked.
    t.align = s.buttonchecked(tk::picture_right) ? 1 : s.buttonchecked(tk::picture_centre) ? 2 : 0;
    t.marginson = s.flag(tk::picture_margins);
    t.left = s.text(tk::picture_margin_left);
    t.right = s.text(tk::picture_margin_right);
    t.top = s.text(tk::picture_margin_top);
    t.bottom = s.text(tk::picture_margin_bottom);
    t.extraon = s.flag(tk::picture_extra_on);
    t.extra = s.text(tk::picture_extra);
    t.codearound = s.flag(tk::picture_code_around);
    t.before = s.text(tk::picture_code_before);
    t.after = s.text(tk::picture_code_after);
    t.newline = s.flag(tk::picture_new_line);
    return t;
}

// The folder and the file name are joined without a separator, so the folder must already end in
// "/". The three-blank line stands in only for a failed read; a file that was read goes through
// splitlines whatever it holds.
QStringList readbadkeywords(const QString& programfolder)
{
    bool ok = false;
    const QString text = readsidefile(programfolder + badkeywordsfile, &ok);
    if (!ok) return {QStringLiteral("   ")};
    return splitlines(text);
}

BulkOperations::BulkOperations(BulkEnvironment environment) : env_(std::move(environment)) {}

// A source supplied in the environment takes the place of the program-wide one for everything
// drawn here: picking tags, shuffling file lines and expanding random alternatives. The
// environment holds a bare pointer, so the source must live as long as this object.
RandomSource& BulkOperations::random()
{
    return env_.random ? *env_.random : programrandom();
}

// Wraps a transformation that needs nothing but the text. The document and the run context are
// dropped, so such an operation can neither report progress nor notice a stop while it is inside
// one document.
BulkOperation BulkOperations::simple(std::function<QString(const QString&)> transform)
{
    BulkOperation op;
    op.transform = [transform = std::move(transform)](const QString& text, const BulkDocument&,
                                                      BulkRunContext&) { return transform(text); };
    return op;
}

// Wraps a transformation that reports its steps and can be stopped midway; it gets the context to
// build its callbacks from.
BulkOperation
BulkOperations::steps(std::function<QString(const QString&, BulkRunContext&)> transform)
{
    BulkOperation op;
    op.transform = [transform = std::move(transform)](const QString& text, const BulkDocument&,
                                                      BulkRunContext& context) {
        const QString result = transform(text, context);
        // The step text belongs to one document, so it is blanked as soon as the transformation
        // returns, also when a stop ended it early. Otherwise the last step count would stay in
        // the panel while the next document is worked on.
        context.showstepprogress(QString());
        return result;
    };
    return op;
}

namespace {

// Every 30,000 steps of a long transformation: the progress in status panel 1 and a moment
// for the window's events, so that the stop button is seen inside one long document.
StepProgress stepprogress(BulkRunContext& context)
{
    // A result of true tells the transformation to stop. The state is asked twice: first so that
    // no more progress is shown after a stop, and again after the events were served, because the
    // click on the stop button may have been among them. The closure holds the context by
    // reference and must not outlive the transform call.
    return [&context](const QString& text) {
        if (context.stoprequested()) return true;
        context.showstepprogress(text);
        context.serveevents();
        return context.stoprequested();
    };
}

// After every line of a long line scan.
StopCheck stopcheck(BulkRunContext& context)
{
    // Only asks for the state; it shows nothing and serves no events, which is left to
    // stepprogress. The operations that scan lines pass both callbacks.
    return [&context] { return context.stoprequested(); };
}

} // namespace

// Stores the value under the document's slot, then refreshes the displayed field only if this
// document is the one selected in the workbench. The two steps use different keys: the slot
// addresses the attributes, the id is what is compared with the selection.
void BulkOperations::setattribute(const BulkDocument& document, AttributeField field,
                                  const QString& value, BulkRunContext& context)
{
    env_.project.setattribute(document.slot, field, value);
    if (document.id == context.workbenchselected()) context.showselectedfield(field, value);
}

// Building an operation reads no settings and changes nothing; that happens in the closures. They
// hold the store by reference, so a setting changed between two documents already counts for the
// second one. A new button needs a branch here and its name in the window's list of operation
// buttons.
std::optional<BulkOperation> BulkOperations::operation(const QString& button)
{
    project::SettingsStore& s = env_.store;
    platform::Messages& messages = env_.messages;
    // Shows the message and gives false, so a prepare can refuse the run in a single return
    // statement. Closures keep a copy of it, which stays valid after this method returns because
    // it refers to the environment's message object and not to a local.
    const auto refuse = [&messages](const QString& message) {
        messages.showmessage(message);
        return false;
    };

    // Pictures.
    if (button == u"Button1")
        return steps([&s](const QString& text, BulkRunContext& c) {
            return prefiximgsrcs(text, s.text(tk::img_prefix), stepprogress(c));
        });
    if (button == u"Button2")
        return steps([](const QString& text, BulkRunContext& c) {
            return stripimgsrcpaths(text, stepprogress(c));
        });
    if (button == u"Button12")
        return simple(
            [&s](const QString& text) { return addimgattribute(text, s.text(tk::img_attribute)); });
    if (button == u"Button14") {
        BulkOperation op;
        op.prepare = [&s, refuse] {
            if (!s.flag(tk::img_title) && !s.flag(tk::img_alt))
                return refuse(QStringLiteral("Ни один атрибут не отмечен."));
            return true;
        };
        // The title comes from the attributes of the document being worked on, so every document's
        // pictures get that document's own title. This is why the operation is not built with
        // simple, which hides the document.
        op.transform = [this, &s](const QString& text, const BulkDocument& d, BulkRunContext&) {
            return addimgtitlealt(text, env_.project.attributes(d.slot).title,
                                  s.flag(tk::img_title), s.flag(tk::img_alt));
        };
        return op;
    }
    if (button == u"Button13")
        return simple([](const QString& text) { return simplifyimgtags(text); });
    if (button == u"Button29") {
        BulkOperation op;
        // The document's path is needed beside its text here, so the transform is written out
        // instead of being wrapped by simple.
        op.transform = [](const QString& text, const BulkDocument& d, BulkRunContext&) {
            return deletemissingimgtags(text, d.path);
        };
        return op;
    }

    // Cutting and lines.
    if (button == u"Button4") {
        BulkOperation op = simple([&s](const QString& text) {
            return cutbetweenbounds(text, s.text(tk::cut_start_bound), s.text(tk::cut_end_bound),
                                    s.flag(tk::cut_with_bounds));
        });
        // Either bound being empty refuses the whole run before a document is touched. The check
        // is added to the operation that simple returned, which has a transform only.
        op.prepare = [&s, refuse] {
            if (s.text(tk::cut_start_bound).isEmpty() || s.text(tk::cut_end_bound).isEmpty())
                return refuse(QStringLiteral("Задайте обе ганицы"));
            return true;
        };
        return op;
    }
    if (button == u"Button3") {
        BulkOperation op = steps([this, &s](const QString& text, BulkRunContext& c) {
            int deleted = 0;
            const QString result = deletelinescontaining(text, s.text(tk::delete_lines_pattern),
                                                         &deleted, stepprogress(c), stopcheck(c));
            // A document whose scan was stopped adds nothing to the total, so the number shown at
            // the end covers only documents that were scanned to their end.
            if (!c.stoprequested()) env_.frame.bulk_deleted_lines += deleted;
            return result;
        });
        op.prepare = [&s, refuse] {
            if (s.text(tk::delete_lines_pattern).isEmpty())
                return refuse(QStringLiteral("Шаблон для удаления строк не задан!\n\rВведите его в "
                                             "соответствующее поле."));
            return true;
        };
        // Reads the total from the frame when it runs, not when the operation is built, so it sees
        // what the transforms have added.
        op.finish = [this, &messages] {
            messages.showmessage(QStringLiteral("Готово! Удалено строк: ") +
                                 QString::number(env_.frame.bulk_deleted_lines));
        };
        return op;
    }
    if (button == u"Button9")
        return simple([](const QString& text) { return deleteleadingblanklines(text); });
    if (button == u"Button18")
        return simple([](const QString& text) { return deletetrailingblanklines(text); });
    if (button == u"Button19")
        return steps([](const QString& text, BulkRunContext& c) {
            return deleteblanklinesbysteps(text, stepprogress(c), stopcheck(c));
        });
    if (button == u"Button20")
        return simple([&s](const QString& text) {
            return cutfromstart(text, s.text(tk::cut_from_start_bound), s.flag(tk::cut_with_bound));
        });
    if (button == u"Button21")
        return simple([&s](const QString& text) {
            return cuttoend(text, s.text(tk::cut_to_end_bound), s.flag(tk::cut_with_bound));
        });
    // The two length buttons share one routine with two limits. Each fills in its own limit and
    // passes 0 for the other: with 20 typed, this one passes 20 and 0, while the next passes 0 and
    // 20.
    if (button == u"Button37")
        return steps([&s](const QString& text, BulkRunContext& c) {
            return deletelinesbylengthbysteps(text, s.number(tk::shorter_than), 0, stepprogress(c),
                                              stopcheck(c));
        });
    if (button == u"Button38")
        return steps([&s](const QString& text, BulkRunContext& c) {
            return deletelinesbylengthbysteps(text, 0, s.number(tk::longer_than), stepprogress(c),
                                              stopcheck(c));
        });

    // Inserting and replacing.
    if (button == u"Button5") {
        // Two ways to place the snippet, chosen by radio button: at the n-th occurrence of a tag,
        // or after a number of characters. All inputs are read again for each document.
        BulkOperation op = simple([&s](const QString& text) {
            const QString snippet = s.text(tk::insert_snippet);
            if (s.buttonchecked(tk::insert_at_tag)) {
                bool ok = false;
                int n = wholenumber(s.text(tk::insert_tag_number), &ok);
                // An entry that is not a whole number counts as the first tag, so an empty field
                // still gives a usable position.
                if (!ok) n = 1;
                return inserttextattag(text, s.text(tk::insert_tag_name), snippet, n,
                                       s.flag(tk::insert_before_tag));
            }
            // With neither way chosen the document comes back unchanged.
            if (!s.buttonchecked(tk::insert_by_chars)) return text;
            bool ok = false;
            int count = wholenumber(s.text(tk::insert_after_chars), &ok);
            // The fallback for an entry that is not a whole number; a valid number is passed on as
            // typed, without a range check here.
            if (!ok) count = 387;
            return insertmorebychars(text, snippet, count, s.flag(tk::insert_after_sentence));
        });
        op.prepare = [&s, refuse] {
            if (s.text(tk::insert_snippet).isEmpty())
                return refuse(QStringLiteral("Тег для вставки не задан!\n\rВведите его в "
                                             "соответствующее поле."));
            return true;
        };
        return op;
    }
    if (button == u"Button25") {
        BulkOperation op;
        op.transform = [&s](const QString& text, const BulkDocument& d, BulkRunContext&) {
            return insertheadingfromname(text, d.path, s.text(tk::heading_open),
                                         s.text(tk::heading_close));
        };
        return op;
    }
    if (button == u"Button33")
        return simple([](const QString& text) { return wrapparagraphs(text); });
    if (button == u"Button22") return addtext();
    if (button == u"Button23") {
        BulkOperation op = simple([&s](const QString& text) {
            return replaceallci(text, s.text(tk::replace_what), s.text(tk::replace_with));
        });
        // Only the searched text must be given. An empty replacement is accepted and leaves
        // nothing in place of each match.
        op.prepare = [&s, refuse] {
            if (s.text(tk::replace_what).isEmpty())
                return refuse(QStringLiteral("Задайте параметр \"что заменить\"!"));
            return true;
        };
        return op;
    }

    // Titles, tags and descriptions.
    if (button == u"Button6") return title();
    if (button == u"Button7") return tags();
    if (button == u"Button8") return description();

    // HTML, links and synonyms.
    if (button == u"Button16")
        return simple(
            [&s](const QString& text) { return htmltotext(text, project::htmtotxtoptions(s)); });
    // Deleting a tag and adding an attribute to it differ in the field that holds the tag name,
    // the routine and the message. Which of the two it is gets fixed here and copied into the
    // closures.
    if (button == u"Button30" || button == u"Button31") {
        const bool remove = button == u"Button30";
        const project::TextKey field = remove ? tk::delete_tag_name : tk::attribute_tag_name;
        BulkOperation op = simple([&s, remove, field](const QString& text) {
            return remove ? deletetags(text, s.text(field))
                          : addtagattribute(text, s.text(field), s.text(tk::attribute_text));
        });
        op.prepare = [&s, refuse, remove, field] {
            const QString typed = s.text(field);
            // The cleaned name goes back into the store before the emptiness check, so the field
            // is tidied even when the run is refused. The transform reads the same field again and
            // therefore works with the cleaned name, not with what was typed.
            s.settext(field, cleantagname(typed));
            if (typed.isEmpty())
                return refuse(remove ? QStringLiteral("Введите тег для удаления!")
                                     : QStringLiteral("Введите тег!"));
            return true;
        };
        return op;
    }
    if (button == u"Button32")
        return simple([](const QString& text) { return collapsetagwhitespace(text); });
    if (button == u"Button11")
        return simple([this](const QString& text) {
            // The base is asked for again with each document, and the shared pointer keeps it
            // alive while the text is processed even if the owner replaces it meanwhile. Without a
            // callback, or when it gives null, the text stays as it is.
            const std::shared_ptr<const SynonymBase> base =
                env_.synonyms ? env_.synonyms() : nullptr;
            return base ? synonymize(text, *base) : text;
        });
    if (button == u"Button35") return collectlinks();
    if (button == u"Button36") {
        BulkOperation op = simple([&s](const QString& text) {
            return remaphrefs(text, s.text(tk::link_mapping), QStringLiteral("|"));
        });
        // The mapping must contain at least one "|", the separator that the transform hands to
        // remaphrefs. The lines are not checked one by one.
        op.prepare = [&s, refuse] {
            const QString mapping = s.text(tk::link_mapping);
            if (mapping.isEmpty() || !mapping.contains(u'|'))
                return refuse(QStringLiteral(
                    "Неверный формат введенных данных! Работа функции остановлена."));
            return true;
        };
        return op;
    }

    // Project pictures.
    if (button == u"Button15") return insertpictures();
    if (button == u"Button26") {
        // Shared by prepare and transform, which are separate closures and both outlive this call.
        // The folder is taken once per run, so choosing another one in the tree later does not
        // split the copies between two places.
        auto folder = std::make_shared<QString>();
        BulkOperation op;
        op.prepare = [this, folder, refuse] {
            *folder = env_.targetfolder ? env_.targetfolder() : QString();
            if (folder->isEmpty() || !QFileInfo(*folder).isDir())
                return refuse(QStringLiteral(
                    "Выбранной дериктории не существует. Пожалуйста, выберите правильную "
                    "директорию для копирования изображений."));
            return true;
        };
        // The copying is the whole effect; the text is returned untouched.
        op.transform = [folder](const QString& text, const BulkDocument& d, BulkRunContext&) {
            copylocalimages(text, *folder, d.path);
            return text;
        };
        return op;
    }
    if (button == u"Button27") {
        BulkOperation op;
        op.transform = [this](const QString& text, const BulkDocument&, BulkRunContext&) {
            // The project's list is fetched anew for each document, so it already holds what
            // earlier documents of the same run added. The loop runs over a finished result, so
            // appending does not disturb it.
            for (const QString& path : listlocalimages(text, env_.project.picturelist()))
                env_.project.appendpicture(path);
            return text;
        };
        return op;
    }
    return std::nullopt;
}

// An unknown name gives false without reaching the frame. Otherwise the operation is moved into
// the frame, which owns it from then on, and the frame's answer is passed through.
bool BulkOperations::run(const QString& button, const QList<int>& selected)
{
    std::optional<BulkOperation> op = operation(button);
    if (!op) return false;
    return env_.frame.run(selected, std::move(*op));
}

// Takes a title out of the text by the chosen source and stores it as the document's attribute.
// The extraction may also remove the line or heading it used, so the returned text can differ from
// the input.
BulkOperation BulkOperations::title()
{
    BulkOperation op;
    op.transform = [this](const QString& text, const BulkDocument& d, BulkRunContext& c) {
        project::SettingsStore& s = env_.store;
        TitleOptions o;
        // The heading source is asked first, then the character count; with neither checked the
        // title comes from a numbered line.
        o.source = s.buttonchecked(tk::title_from_h)       ? TitleSource::HTags
                   : s.buttonchecked(tk::title_from_chars) ? TitleSource::Chars
                                                           : TitleSource::Line;
        o.line = s.text(tk::title_line);
        o.removeline = s.flag(tk::title_line_remove);
        o.removeheading = s.flag(tk::title_h_remove);
        o.chars = s.text(tk::title_chars);
        const TitleResult r = getheader17(text, o);
        bulk_title_value = cleantitle(r.title);
        // An empty title never overwrites an existing one. The text returned below is still the
        // extraction's, whether or not a title was found.
        if (!bulk_title_value.isEmpty()) setattribute(d, TitleField, bulk_title_value, c);
        return r.text;
    };
    return op;
}

// Builds tags from one of three sources: a word of the title, a line of the text, or words picked
// from the text with the invalid ones given along. The first two are tied to their buttons; the
// third is the default.
BulkOperation BulkOperations::tags()
{
    auto badwords = std::make_shared<QStringList>();
    BulkOperation op;
    // The list of invalid tags is read once per run, so all documents are handled with the same
    // list and the file is not opened for each of them. This prepare never refuses.
    op.prepare = [this, badwords] {
        *badwords = readbadkeywords(env_.programfolder);
        return true;
    };
    op.transform = [this, badwords](const QString& text, const BulkDocument& d, BulkRunContext& c) {
        project::SettingsStore& s = env_.store;
        QString result = text;
        QString tags;
        if (s.buttonchecked(tk::tags_from_title)) {
            bool ok = false;
            int k = wholenumber(s.text(tk::tags_title_word), &ok);
            // The user counts words from 1, getnthword is called with a count from 0: an entry of
            // 3 asks for index 2, and an entry that is no number becomes 1 and asks for index 0.
            if (!ok) k = 1;
            tags = getnthword(env_.project.attributes(d.slot).title, k - 1);
            // Lowercasing comes before the prefix and suffix are added, so those keep the case in
            // which they were typed.
            if (s.flag(tk::tags_lowercase)) tags = lowercasetext(tags);
            // Without this check a title with too few words would leave a tag made of prefix and
            // suffix alone.
            if (!tags.isEmpty()) tags = s.text(tk::tags_prefix) + tags + s.text(tk::tags_suffix);
        } else if (s.buttonchecked(tk::tags_from_line)) {
            const LineTake take = takeline(text, s.text(tk::tags_line));
            // If the line could not be taken, tags stays empty and the text stays whole; the line
            // is removed only after a successful take.
            if (take.ok) {
                tags = take.line;
                if (s.flag(tk::tags_line_remove)) result = take.rest;
            }
        } else {
            tags = normalizecommalist(
                getkw(text, s.text(tk::tags_from), s.text(tk::tags_to), *badwords, random()));
            if (s.flag(tk::tags_lowercase)) tags = lowercasetext(tags);
        }
        // Finding no tags leaves the stored ones alone, even in overwrite mode. It returns result
        // rather than text, because a line may already have been taken out above.
        if (tags.isEmpty()) return result;
        QString value = tags;
        if (!s.flag(tk::tags_overwrite)) {
            const QString old = env_.project.attributes(d.slot).tags;
            // Appends behind the old tags: "a,b" and new "b,c" give "a,b,b,c", since duplicates
            // are not looked for. With no old tags the comma is left out.
            if (!old.isEmpty()) value = old + u',' + tags;
        }
        setattribute(d, TagsField, value, c);
        return result;
    };
    return op;
}

// Takes the description from a numbered line or from the text by length, with optional skipped
// lines and an end at a sentence. Only the line source can change the document's text.
BulkOperation BulkOperations::description()
{
    BulkOperation op;
    op.transform = [this](const QString& text, const BulkDocument& d, BulkRunContext& c) {
        project::SettingsStore& s = env_.store;
        QString result = text;
        QString desc;
        if (s.buttonchecked(tk::desc_from_line)) {
            const LineTake take = takeline(text, s.text(tk::desc_line));
            if (take.ok) {
                desc = take.line;
                if (s.flag(tk::desc_line_remove)) result = take.rest;
            }
        } else {
            desc = getdesc17(text, s.text(tk::desc_chars), s.text(tk::desc_skip_lines),
                             s.flag(tk::desc_to_sentence));
        }
        // Quotes are dropped for both sources, and before the emptiness check, so a description
        // made of nothing but quotes does not replace the stored one.
        desc = dropquotes(desc);
        if (!desc.isEmpty()) setattribute(d, DescriptionField, desc, c);
        return result;
    };
    return op;
}

// Inserts typed text or the next lines of a file into each document. Prepare fills filelines_,
// linecount_ and the cursor, and the transform depends on them, so it must not run without a
// prepare that succeeded.
BulkOperation BulkOperations::addtext()
{
    BulkOperation op;
    op.prepare = [this] {
        project::SettingsStore& s = env_.store;
        bool ok = false;
        linecount_ = wholenumber(s.text(tk::add_line_count), &ok);
        if (!ok) linecount_ = 1;
        const bool fromfile = s.flag(tk::add_from_file);
        if (s.text(tk::add_text).isEmpty() && !fromfile) {
            env_.messages.showmessage(QStringLiteral(
                "Текст для вставки не задан!\n\rВведите его в соответствующее поле."));
            return false;
        }
        // Drops the lines of an earlier run, so they cannot linger when this run uses typed text
        // or fails to read its file.
        filelines_.clear();
        if (fromfile) {
            QString path = s.text(tk::add_file);
            // Accepts paths typed with backslashes: "D:\texts\add.txt" is read as
            // "D:/texts/add.txt". The stored setting keeps its spelling.
            path.replace(u'\\', u'/');
            bool read = false;
            const QString text = readsidefile(path, &read);
            if (!read) {
                env_.messages.showmessage(QStringLiteral(
                    "Не удалось загрузить файл! Проверьте, правильно ли вы задали путь к файлу."));
                return false;
            }
            filelines_ = splitlines(text);
            if (filelines_.isEmpty()) {
                env_.messages.showmessage(QStringLiteral("Файл с добавляемыми строками пуст!"));
                return false;
            }
            // Shuffled once, before the first document. The documents then walk through one fixed
            // order instead of each drawing from a newly mixed list.
            if (s.flag(tk::add_shuffled)) shufflefilelines(filelines_, random());
        }
        // Reset only after all checks have passed, so a refused run leaves the cursor where it
        // was.
        bulk_line_cursor = 0;
        return true;
    };
    op.transform = [this](const QString& text, const BulkDocument&, BulkRunContext&) {
        project::SettingsStore& s = env_.store;
        // The cursor is not reset between documents, so each takes up the list where the one
        // before left off.
        QString addition = s.flag(tk::add_from_file)
                               ? nextfilelines(filelines_, linecount_, bulk_line_cursor)
                               : s.text(tk::add_text);
        // Alternatives are drawn separately for each document, so the same typed text can give
        // different insertions. Trimming comes last, to catch blanks that a chosen alternative
        // leaves at the ends.
        addition = trimtext(expandrandomalternatives(addition, random()));
        const InsertPlace place = s.buttonchecked(tk::add_at_end)    ? InsertPlace::End
                                  : s.buttonchecked(tk::add_at_line) ? InsertPlace::AtLine
                                  : s.buttonchecked(tk::add_after_lines_with)
                                      ? InsertPlace::AfterLinesWith
                                      : InsertPlace::Start;
        return insertlines(text, addition, place, wholenumber(s.text(tk::add_line_index), nullptr),
                           s.text(tk::add_after_text));
    };
    return op;
}

// Gathers the link addresses of all selected documents into one settings field; the documents
// themselves are not changed. Prepare empties the field, so each run starts a new collection.
BulkOperation BulkOperations::collectlinks()
{
    BulkOperation op;
    op.prepare = [this] {
        env_.store.settext(tk::collected_links, QString());
        return true;
    };
    op.transform = [this](const QString& text, const BulkDocument&, BulkRunContext&) {
        project::SettingsStore& s = env_.store;
        const bool filtered = s.flag(tk::links_filtered);
        const links::LinkFilterSettings filters =
            filtered ? links::readlinkfilters(s) : links::LinkFilterSettings{};
        QStringList kept;
        // Taken by value because the filter replaces the address. The length test comes after the
        // filter, so an address that it emptied is dropped too: "#" with one character goes, "a/b"
        // with three stays.
        for (QString address : splitlines(extracthrefs(text))) {
            if (filtered) address = links::performfilters(address, filters);
            if (address.size() > 2) kept << address;
        }
        if (kept.isEmpty()) return text;
        const QString block = trimtext(kept.join(CRLF));
        const QString old = s.text(tk::collected_links);
        // The break is put only between two blocks, so the field never starts with an empty line.
        // Addresses are not compared with those already there, and a link found in two documents
        // can be listed twice.
        s.settext(tk::collected_links, old.isEmpty() ? block : old + CRLF + block);
        return text;
    };
    return op;
}

// Joins two operations: it reads what collectlinks gathered and writes the mapping that Button36
// applies, replacing any mapping already there. Without links it only shows a message and keeps
// the old mapping.
void BulkOperations::addpartnerid(const QString& partnerid)
{
    project::SettingsStore& s = env_.store;
    const QString links = s.text(tk::collected_links);
    if (joinlines(splitlines(links)).isEmpty()) {
        env_.messages.showmessage(QStringLiteral("Нет ни одной ссылки."));
        return;
    }
    s.settext(tk::link_mapping, partnermapping(links, partnerid));
}

BulkOperation BulkOperations::insertpictures()
{
    auto pictures = std::make_shared<QStringList>();
    BulkOperation op;
    op.prepare = [this, pictures] {
        *pictures = env_.project.picturelist();
        if (pictures->isEmpty()) {
            env_.messages.showmessage(QStringLiteral(
                "Нет картинок!\n\rДобавьте хотя бы одно изображение в проект (управление "
                "изображениями проекта)."));
            return false;
        }
        bulk_image_cursor = 0;
        return true;
    };
    op.transform = [this, pictures](const QString& text, const BulkDocument&, BulkRunContext&) {
        project::SettingsStore& s = env_.store;
        // Tag options and placement are read again for each document, while the picture list and
        // the cursor carry over from the one before.
        const PictureTagOptions t = picturetagoptions(s);
        PictureInsertOptions o;
        o.start = s.text(tk::pictures_start_line);
        o.every = s.flag(tk::pictures_every_n);
        o.interval = s.text(tk::pictures_interval);
        o.skipwithimg = s.flag(tk::pictures_skip_with_img);
        o.skipimgbeforemore = s.flag(tk::pictures_skip_img_before_more);
        // The tag is made only when the insertion asks for one, so the cursor moves with the tags
        // requested. A document that needs no picture uses none up, and the next continues the
        // sequence.
        return insertprojectimages(
            text, o, [&] { return nextprojectimgtag(*pictures, bulk_image_cursor, t); });
    };
    return op;
}

} // namespace hv::workbench
