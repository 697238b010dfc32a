/*
 * Supplies the input and the output checks of the writers' tests without a project on disk. A tree
 * grows by appending: a node's place in the vector, its pre-order index and the key of its text
 * are one number, so a parent has to be added before its children. The loader closure given to the
 * writers and the builder share one table of texts. Written files are judged two ways: xmllint
 * decides on the markup, and a stream reader collects the values, which compare equal to expected
 * texts once those have passed through asread.
 */
#pragma once
// Helpers of the import-file writers' tests: a plain tree of groups and documents with their
// texts in memory, the small tree the golden files are made from, the outside XML check and a
// read-back of a WXR file.

#include "export/export_documents.h"
#include "support/test_support.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <memory>

namespace hv::test {

// Nodes appended in pre-order; texts served from memory, every line followed by CR LF.
class FakeDocuments {
public:
    FakeDocuments()
    {
        // The closure holds the shared table and not this object, so it stays valid when a
        // FakeDocuments is returned by value or copied, and it sees texts added later. Copies
        // share that one table.
        docs.loadtext = [texts = texts_](const exporting::ExportNode& node) {
            const auto it = texts->find(node.index);
            return it == texts->end() ? QString() : *it;
        };
    }
    // parent: the pre-order index of the parent group, -1 for the top level.
    int group(const QString& name, int parent = -1) { return add(name, parent, true); }
    // Only documents raise doc_count; groups do not, so nodes.size() is larger than the count as
    // soon as there is a group.
    int document(const QString& path, int parent, const QString& text,
                 const documents::DocumentAttributes& attributes = {})
    {
        const int index = add(path, parent, false);
        // The node just appended by add is still the last one, so back() is the node of index.
        docs.nodes.back().attributes = attributes;
        texts_->insert(index, text);
        ++docs.doc_count;
        return index;
    }
    // An id is its index plus 100, so node 3 has id 103 and code that mixes up the two numbers
    // does not pass unnoticed.
    int id(int index) const { return docs.nodes[size_t(index)].id; }

    exporting::ExportDocuments docs;

private:
    int add(const QString& text, int parent, bool group)
    {
        exporting::ExportNode node;
        node.index = int(docs.nodes.size());
        node.id = node.index + 100;
        node.group = group;
        node.parentindex = parent;
        // The parent's level is read here, so the parent must already be in the vector. In
        // smalltree, Новости gets 0, Архив 1 and old_story.txt 2.
        node.level = parent < 0 ? 0 : docs.nodes[size_t(parent)].level + 1;
        node.text = text;
        docs.nodes.push_back(node);
        return node.index;
    }
    std::shared_ptr<QHash<int, QString>> texts_ = std::make_shared<QHash<int, QString>>();
};

// Two groups, a sub-group and five documents with tags, titles, descriptions and every marker
// the WordPress writer reads; the last document is shorter than the minimum length.
inline FakeDocuments smalltree()
{
    // The indexes come out as 0 Новости, 1 first_news, 2 Архив, 3 old_story, 4 Статьи, 5 guide, 6
    // review, 7 short. A node put in between shifts the indexes and ids after it.
    FakeDocuments f;
    const int news = f.group(u(u"Новости"));
    f.document(QStringLiteral("/docs/first_news.htm"), news,
               u(u"<p>Текст первой новости, довольно длинный.</p>\r\n"
                 u"[CATS]Техника///Телефоны[/CATS]\r\n"),
               {u(u"телефоны, новинки"), u(u"Первая новость"), u(u"Кратко\r\nо главном"), {}});
    const int archive = f.group(u(u"Архив"), news);
    f.document(QStringLiteral("/docs/old_story.txt"), archive,
               u(u"<h2>Старая история</h2>\r\n\r\nТекст старой истории с отзывом.\r\n"
                 u"[COMMENT][NAME]Иван[/NAME][EMAIL]ivan@example.org[/EMAIL]Отлично![/COMMENT]\r\n"
                 u"\r\n"),
               {u(u"история"), {}, {}, {}});
    const int articles = f.group(u(u"Статьи"));
    // The tag list has an empty entry between its commas and a trailing space, so it also covers
    // the splitting of untidy lists.
    f.document(
        QStringLiteral("/docs/guide.htm"), articles,
        u(u"<p>Руководство по настройке шаг за шагом.</p>\r\n"
          u"[POSTMETA]source///книга[/POSTMETA][POST_DATE]2024-05-01 10:00:00[/POST_DATE]\r\n"),
        {u(u"howto, , настройка "), u(u"Руководство"), {}, {}});
    // No tags, a comment without a name, a local picture link, and the same category path as the
    // first document.
    f.document(
        QStringLiteral("/docs/review.htm"), articles,
        u(u"<p>Обзор нового телефона с фотографиями.</p>\r\n<img src=\"file:///pics/a.jpg\">\r\n"
          u"[CATS]Техника///Телефоны[/CATS][COMMENT]Без имени[/COMMENT]\r\n"),
        {{}, u(u"Обзор"), u(u"Описание обзора"), {}});
    f.document(QStringLiteral("/docs/short.htm"), articles, u(u"коротко\r\n"),
               {{}, u(u"Коротко"), {}, {}});
    return f;
}

// xmllint's complaints about the file; empty when it is well-formed.
inline QString xmllinterrors(const QString& path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // False also when xmllint cannot be started, so a machine without it gets an error text and
    // not an empty result that reads as success.
    if (!lint.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromUtf8(lint.readAllStandardError()) + QStringLiteral(" (exit ") +
               QString::number(lint.exitCode()) + u')';
    return QString();
}

inline QByteArray filebytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// One item of a WXR file as an importer reads it.
struct WxrItem {
    QString title;
    QString content;
    QString excerpt;
    // A later category that is not a tag overwrites an earlier one; tags gather in their own list.
    QString category;
    QString categorynicename;
    QStringList tags;
    QStringList comments;
    QStringList commentauthors;
    // Keys and values are gathered separately in file order, so they pair by position only while
    // every key has its value.
    QStringList metakeys;
    QStringList metavalues;
    QString postdate;
    QString status;
};

struct WxrFile {
    QString error;
    QStringList namespaces;
    QStringList definitions;
    std::vector<WxrItem> items;
};

// A text as an XML reader gives it back: every line break normalised to LF.
inline QString asread(QString text)
{
    // The pairs go first: "a\r\nb" becomes "a\nb", while replacing lone CRs first would leave two
    // line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Elements are matched by their prefixed names, so a file using other prefixes for the same
// namespaces yields empty fields.
inline WxrFile readwxr(const QString& path)
{
    WxrFile file;
    QXmlStreamReader xml(filebytes(path));
    // Points into the vector, which may move when it grows; it is therefore set anew after each
    // emplace_back.
    WxrItem* item = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.qualifiedName().toString();
            if (name == u"rss") {
                for (const QXmlStreamNamespaceDeclaration& d : xml.namespaceDeclarations())
                    file.namespaces << d.prefix().toString() + u'=' + d.namespaceUri().toString();
            } else if (name == u"item") {
                file.items.emplace_back();
                item = &file.items.back();
            } else if (name == u"wp:cat_name") {
                file.definitions << xml.readElementText();
            } else if (item) {
                // Attributes are taken before the text, because readElementText moves the reader
                // on to the end tag.
                const QString domain = xml.attributes().value(QStringLiteral("domain")).toString();
                const QString nicename =
                    xml.attributes().value(QStringLiteral("nicename")).toString();
                if (name == u"title")
                    item->title = xml.readElementText();
                else if (name == u"content:encoded")
                    item->content = xml.readElementText();
                else if (name == u"excerpt:encoded")
                    item->excerpt = xml.readElementText();
                else if (name == u"wp:post_date")
                    item->postdate = xml.readElementText();
                else if (name == u"wp:status")
                    item->status = xml.readElementText();
                else if (name == u"wp:comment_content")
                    item->comments << xml.readElementText();
                else if (name == u"wp:comment_author")
                    item->commentauthors << xml.readElementText();
                else if (name == u"wp:meta_key")
                    item->metakeys << xml.readElementText();
                else if (name == u"wp:meta_value")
                    item->metavalues << xml.readElementText();
                else if (name == u"category") {
                    const QString text = xml.readElementText();
                    if (domain == u"post_tag" || domain == u"tag") {
                        item->tags << text;
                    } else {
                        item->category = text;
                        item->categorynicename = nicename;
                    }
                }
            }
        } else if (xml.isEndElement() && xml.qualifiedName() == u"item") {
            // Without this, elements after the item would be written into the last one.
            item = nullptr;
        }
    }
    // Items read before the error are kept, so a test has to look at error as well as at items.
    if (xml.hasError()) file.error = xml.errorString();
    return file;
}

} // namespace hv::test
