// The form checks: each answers the translation key of its message, and
// only `required` refuses an empty value.
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/utils/validation/validators.h"
#include "tests/support/test_registry.h"

#include <QTest>

using app::FieldValidator;
using app::FormValues;
using app::Validators;

namespace {

// Each table row names a check, a field value, the start date of the form and the message key it
// expects. validatorFor turns the name into a real validator, and table() calls it with the value
// and a small form, then compares the key. An enum stands in for the validator because a test
// column needs a registered value type that is easy to write in a row. The last slot looks at the
// finished texts and not at the keys.
enum class Check {
    required,
    minLength3,
    maxLength5,
    email,
    phone,
    phoneGuineaOnly,
    money,
    moneyFrom1000,
    date,
    endNotBeforeStart,
    integer1To20,
    uniqueClassName,
};

// Builds a new validator for each row. The switch has no default label, so a compiler can warn
// when an enumerator is added without its case; the return after it serves only values outside the
// enum.
FieldValidator validatorFor(Check check)
{
    switch (check) {
    case Check::required:
        return Validators::required();
    case Check::minLength3:
        return Validators::minLength(3);
    case Check::maxLength5:
        return Validators::maxLength(5);
    case Check::email:
        return Validators::email();
    case Check::phone:
        return Validators::phone();
    case Check::phoneGuineaOnly:
        // With these arguments the France row is refused, while the Guinean one still passes.
        return Validators::phone(QStringLiteral("GN"), false);
    case Check::money:
        return Validators::money();
    case Check::moneyFrom1000:
        return Validators::money(1000, 5000000);
    case Check::date:
        return Validators::date();
    case Check::endNotBeforeStart:
        // The argument is the key of another field: its value is looked up in the form passed with
        // each call, so table() must fill "debut".
        return Validators::dateNotBefore(QStringLiteral("debut"));
    case Check::integer1To20:
        return Validators::integerRange(1, 20);
    case Check::uniqueClassName:
        // The taken names come from a callable and not a ready list. The blanks around the second
        // name are there to show that the stored names are trimmed too.
        return Validators::uniqueIn([] { return QStringList{QStringLiteral("6ème A"), QStringLiteral(" Terminale ")}; });
    }
    return {};
}

} // namespace

// Lets Check be used in addColumn and QFETCH. The macro specializes a template of Qt and so has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Check)

class ValidatorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("start"); // the "debut" field of the form
        QTest::addColumn<QString>("key");   // empty: passes
        const QString none;
        // Takes the start date last so that most rows can leave it out, but streams it third, in
        // the order of the columns above. A change to one order must keep the other in step.
        auto row = [&](const char *name, Check check, const QString &value, const QString &key,
                       const QString &start = QString()) { QTest::newRow(name) << check << value << start << key; };

        row("required: text", Check::required, "Awa", none);
        row("required: empty", Check::required, "", "validation_required");
        row("required: blanks", Check::required, "   ", "validation_required");
        row("min length: long enough", Check::minLength3, "abc", none);
        row("min length: short", Check::minLength3, "ab", "validation_min_length");
        // Four characters are typed, but only the two left after trimming are counted.
        row("min length: blanks do not count", Check::minLength3, " ab ", "validation_min_length");
        // An optional field may stay empty, so the length check passes it; a mandatory field needs
        // required() as well.
        row("min length: empty left to required", Check::minLength3, "", none);
        row("max length: at the limit", Check::maxLength5, "abcde", none);
        row("max length: over", Check::maxLength5, "abcdef", "validation_max_length");

        row("email: plain", Check::email, "awa.diallo@ecole.gn", none);
        row("email: blanks around", Check::email, " awa@ecole.gn ", none);
        row("email: no domain dot", Check::email, "awa@ecole", "validation_email");
        row("email: no at", Check::email, "awa.ecole.gn", "validation_email");
        row("email: two at", Check::email, "a@b@ecole.gn", "validation_email");
        row("email: space inside", Check::email, "awa diallo@ecole.gn", "validation_email");
        row("email: empty left to required", Check::email, "", none);

        row("phone: +224 mobile", Check::phone, "+224 622 00 01 11", none);
        row("phone: +224 written together", Check::phone, "+224622000111", none);
        row("phone: 00224", Check::phone, "00224 622 00 01 11", none);
        row("phone: national digits are Guinean", Check::phone, "622 00 01 11", none);
        row("phone: dashes and brackets", Check::phone, "(+224) 622-00-01-11", none);
        // Eight digits are enough for a fixed line, while the eight digits of the next row are
        // not, as they begin like a mobile number. Length alone does not decide.
        row("phone: +224 fixed line", Check::phone, "+224 30 41 12 34", none);
        row("phone: +224 one digit short", Check::phone, "+224 62200011", "validation_phone");
        row("phone: +224 one digit too many", Check::phone, "+224 6220001112", "validation_phone");
        // The length of nine is right; it is the leading digits that no Guinean number has.
        row("phone: +224 no such range", Check::phone, "+224 123 45 67 89", "validation_phone");
        // A lone code is an error here, although isPhoneEffectivelyEmpty would call the same text
        // empty.
        row("phone: code alone", Check::phone, "+224", "validation_phone");
        row("phone: letters", Check::phone, "+224 62A 00 01 11", "validation_phone");
        row("phone: two plus signs", Check::phone, "++224 622 00 01 11", "validation_phone");
        row("phone: France", Check::phone, "+33 6 12 34 56 78", none);
        row("phone: United States", Check::phone, "+1 650 253 0000", none);
        row("phone: France refused where only Guinea is", Check::phoneGuineaOnly, "+33 6 12 34 56 78",
            "validation_phone");
        row("phone: Guinea where only Guinea is", Check::phoneGuineaOnly, "+224 622 00 01 11", none);

        row("money: grouped", Check::money, "150 000 GNF", none);
        row("money: compact", Check::money, "1,5 M", none);
        row("money: letters", Check::money, "cent mille", "validation_money");
        // Reading an amount refuses the minus sign, so this is answered as unreadable and not as
        // below a minimum.
        row("money: negative", Check::money, "-5000", "validation_money");
        // The bounds are compared with the amount read, not with its text: 150k is 150000 francs,
        // between 1000 and 5000000.
        row("money: within bounds", Check::moneyFrom1000, "150k", none);
        row("money: below the minimum", Check::moneyFrom1000, "500", "validation_money_min");
        // One franc over the upper bound of 5000000.
        row("money: above the maximum", Check::moneyFrom1000, "5 000 001", "validation_money_max");

        row("date: French", Check::date, "29/02/2024", none);
        row("date: ISO", Check::date, "2024-09-01", none);
        row("date: short day and month", Check::date, "1/9/2024", none);
        // The 29th of February exists in 2024 but not in 2023, so the calendar is consulted and
        // not just the ranges of day and month.
        row("date: no such day", Check::date, "29/02/2023", "validation_date");
        // Slashed dates put the day first; month 13 is refused and not swapped with the day.
        row("date: month 13", Check::date, "01/13/2024", "validation_date");
        row("date: words", Check::date, "demain", "validation_date");

        row("range: end after start", Check::endNotBeforeStart, "30/06/2025", none, "01/10/2024");
        // The end may fall on the start day itself, and each side may use its own format.
        row("range: same day", Check::endNotBeforeStart, "2024-10-01", none, "01/10/2024");
        row("range: end before start", Check::endNotBeforeStart, "30/09/2024", "validation_date_range", "01/10/2024");
        // The two must be compared as dates. As texts, "2024-09-30" sorts after "01/10/2024" and
        // would wrongly pass.
        row("range: formats mixed", Check::endNotBeforeStart, "2024-09-30", "validation_date_range", "01/10/2024");
        // With no readable start there is nothing to compare with, so the end date passes, for an
        // empty start as for the word in the next row.
        row("range: start not given", Check::endNotBeforeStart, "30/09/2024", none, "");
        row("range: start unreadable", Check::endNotBeforeStart, "30/09/2024", none, "bientôt");

        row("integer: inside", Check::integer1To20, "12", none);
        row("integer: lower bound", Check::integer1To20, "1", none);
        row("integer: upper bound", Check::integer1To20, "20", none);
        row("integer: below", Check::integer1To20, "0", "validation_integer_range");
        row("integer: above", Check::integer1To20, "21", "validation_integer_range");
        // Text that is not a whole number has its own key; the range key is kept for numbers that
        // were read but lie outside 1 to 20.
        row("integer: decimal", Check::integer1To20, "12.5", "validation_integer");
        row("integer: words", Check::integer1To20, "douze", "validation_integer");
        // Twenty digits exceed 64 bits, so the number cannot be read and gets the key for
        // unreadable text, not the one for the range.
        row("integer: beyond 64 bits", Check::integer1To20, "99999999999999999999", "validation_integer");

        row("unique: new name", Check::uniqueClassName, "6ème B", none);
        row("unique: taken", Check::uniqueClassName, "6ème A", "validation_unique");
        row("unique: case and blanks ignored", Check::uniqueClassName, "  terminale", "validation_unique");
        // Lowering È to è needs Unicode case rules; a comparison that folds only ASCII letters
        // would let this name through as new.
        row("unique: accented capital", Check::uniqueClassName, "6ÈME A", "validation_unique");
    }
    void table()
    {
        QFETCH(Check, check);
        QFETCH(QString, value);
        QFETCH(QString, start);
        QFETCH(QString, key);
        // The form is passed to each validator, though only the date range check has been given
        // this field's key.
        const FormValues form{{QStringLiteral("debut"), start}};
        const auto message = validatorFor(check)(value, form);
        // A passing check gives no message; the empty key it then stands for equals the `none` of
        // the rows.
        QCOMPARE(message ? message->key : QString(), key);
    }

    void messagesAreShownFromTheTables()
    {
        // The texts below are French and depend on the current locale, which is one shared
        // instance, so it is set before any message is turned into text.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
        const auto shortText = Validators::minLength(3)(QStringLiteral("ab"), {});
        QCOMPARE(shortText->text(), QStringLiteral("Minimum 3 caractères"));
        // The bounds travel with the message and are filled into the translated text; 25 is above
        // 20, so both are shown.
        const auto range = Validators::integerRange(1, 20)(QStringLiteral("25"), {});
        QCOMPARE(range->text(), QStringLiteral("Doit être compris entre 1 et 20"));
        // Just a minimum is given. The text shows it grouped and with its currency, as amounts are
        // written elsewhere.
        const auto money = Validators::money(1000)(QStringLiteral("10"), {});
        QCOMPARE(money->text(), QStringLiteral("Le montant doit être d'au moins 1 000 GNF"));
        // A server text stays as written.
        QCOMPARE(app::ValidationMessage::fromText(QStringLiteral("Email pris")).text(), QStringLiteral("Email pris"));
    }
};

TAVELO_TEST(ValidatorsTest)
#include "validators_test.moc"
