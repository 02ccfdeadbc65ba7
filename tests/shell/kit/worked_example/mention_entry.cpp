/*
 * Converts a mention between its record, its JSON and its local row. The four conversions go
 * through one shared field table, so a field added there is read and written in both forms, and
 * one left out is carried by none of them.
 */
#include "tests/shell/kit/worked_example/mention_entry.h"

#include "app/data/record_fields.h"

namespace example {

namespace {

// Older answers call the label "mention".
app::RecordFields<MentionEntry>::Options labelAliases()
{
    app::RecordFields<MentionEntry>::Options options;
    options.aliases = {QStringLiteral("mention")};
    return options;
}

const app::RecordFields<MentionEntry> &mentionEntryFields()
{
    // Built on the first call and kept for the whole run; later calls get the same table by
    // reference. Each name serves as JSON key and as column name, so renaming one changes both
    // formats.
    static const app::RecordFields<MentionEntry> fields =
        app::RecordFields<MentionEntry>()
            .field("id", &MentionEntry::id)
            .field("libelle", &MentionEntry::libelle, labelAliases())
            .field("moyenne_min", &MentionEntry::moyenneMin)
            .field("moyenne_max", &MentionEntry::moyenneMax)
            .field("commentaire", &MentionEntry::commentaire)
            .field("instance_id", &MentionEntry::instanceId)
            .field("created_at", &MentionEntry::createdAt)
            .field("updated_at", &MentionEntry::updatedAt);
    return fields;
}

} // namespace

MentionEntry MentionEntry::fromJson(const QJsonObject &json)
{
    return mentionEntryFields().fromJson(json);
}

MentionEntry MentionEntry::fromRow(const QVariantMap &row)
{
    return mentionEntryFields().fromRow(row);
}

QJsonObject MentionEntry::toJson() const
{
    return mentionEntryFields().toJson(*this);
}

QVariantMap MentionEntry::toRow() const
{
    return mentionEntryFields().toRow(*this);
}

} // namespace example
