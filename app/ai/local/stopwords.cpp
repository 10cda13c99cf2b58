/*
 * Holds one list of stopwords per language and serves them as a table of language code and word
 * set, built when first asked for. The lists also decide which words can join two others into one
 * term: sentenceTermOccurrences tries a connector only when the token is not a content word, so
 * every connector of three or more letters in termConnectors also stands in the list of its
 * language here. Keep the two in step when either changes.
 */
#include "app/ai/local/text_preparation.h"

namespace brivane {

namespace {

// Every list opens with the verbs of explanation and the words of the classroom (lesson,
// chapter, exercise, next, remember), which carry no topic in a lecture transcript, then the
// function words and spoken fillers. Written without accents: they are matched against folded
// words. Words of one or two letters are stopwords by their length anyway; they are listed for
// the language detection.
constexpr const char* kItWords =
    "tende tendono esiste esistono vale valgono dice dicono fanno usa usiamo usando dimostra dimostrare "
    "calcola calcolare considera consideriamo riguarda permette permettono significa chiama chiamiamo "
    "serve servono basta trova troviamo prossima prossimo lezione esercizi esercizio capitolo parliamo "
    "parlare ricordate ricordare a ad al allo ai agli all alla alle allora anche ancora avere aveva "
    "avevano avete abbiamo anzi altro altri altra altre bene ben c ce cosa cose che chi ci cio cioe come "
    "con contro cui da dal dallo dai dagli dall dalla dalle dei del dello degli della delle dell di "
    "diciamo dire detto dico deve devo devono dobbiamo dopo dove dunque e ecco ed era erano essere "
    "esempio fa fare facciamo fatto fra gia gli ha hanno ho i il in insomma invece io la le lei li lo "
    "lui loro ma magari mai me meno mentre mi mio mia miei mie molto molti molta molte ne nei nel nello "
    "nella nelle negli nell no noi non nostro nostra nulla o ok okay ogni oggi ora oppure per pero "
    "perche piu poi poco possiamo posso puo praticamente prima proprio qua qual quale quali qualche "
    "quando quanto quasi quella quelle quelli quello questa queste questi questo qui quindi se sei "
    "sempre senza si sia siamo siete sono solo sta stato stata stati stanno stesso sto su sua sue sui "
    "sul sullo sulla sulle suo suoi ti tra tanto tutti tutto tutta tutte tu un una uno vi voi vostro va "
    "vado vediamo vedete vero volta volte ";
// The words end up in sets, which match whole words, so each inflected form needs its own entry,
// as with use, using and uses. Adjacent literals are joined with nothing in between, so the space
// that closes each line is needed: without it "found next" and "lesson" would run together as
// "nextlesson".
constexpr const char* kEnWords =
    "tends exists equals says use using uses show shows shown called means need needs find found next "
    "lesson lecture chapter exercise exercises talk remember a about above after again all also am an "
    "and any are as at be because been before being between both but by can could did do does doing done "
    "down during each few for from further get got had has have having he her here hers him his how i if "
    "in into is it its just like me more most my no nor not now of off ok okay on once only or other our "
    "ours out over own same she should so some such than that the their them then there these they this "
    "those through to too under until up very was we well were what when where which while who whom why "
    "will with would yeah you your yours right going know let lets thing things really actually basically ";
// Folding makes one entry serve two words: mas, si, el and tu each stand for the form with an
// accent and the form without it.
constexpr const char* kEsWords =
    "tiende existe vale dice usa usando muestra llama significa sirve encontrar siguiente clase capitulo "
    "ejercicio ejercicios hablamos a al algo algunos ante antes asi aun bien cada como con contra cual "
    "cuando de del desde donde el ella ellas ellos en entre era eran es esa esas ese eso esos esta "
    "estaba estamos estan estar este esto estos fue fueron ha hace hacer han hay la las le les lo los "
    "mas me mi mis mucho muy nada ni no nos nosotros o otra otro para pero poco por porque pues que "
    "quien se sea ser si sin sobre son su sus tambien tan tanto te tiene tienen todo todos tu un una uno "
    "unos vamos y ya yo entonces bueno digamos ";
// The entries c and qu are the shortened forms French writes before an apostrophe.
constexpr const char* kFrWords =
    "tend existe vaut dit utilise montre appelle signifie sert trouve prochaine prochain cours chapitre "
    "exercice exercices parlons a ai au aux avec avoir bien c ca ce cela ces cet cette comme dans de des "
    "donc du elle elles en encore est et etait etre eu fait faire il ils je la le les leur leurs lui "
    "mais me meme mes moi mon ne nos notre nous on ou par pas peu plus pour qu que qui sa sans se ses si "
    "son sont sur ta te tes toi ton tous tout tres tu un une vos votre vous y alors voila ben bon ";
// Shares many entries with the Spanish list, such as existe, usa and como, so those words cannot
// tell the two languages apart; words like nao, voce and tambem can. The entry no stands in five
// of the lists.
constexpr const char* kPtWords =
    "tende existe vale diz usa usando mostra chama significa serve encontra proxima proximo aula "
    "capitulo exercicio exercicios falamos a ao aos as com como da das de dela dele do dos e ela ele "
    "eles em entre era esse essa esta este eu foi ha isso isto ja la mais mas me mesmo meu minha muito "
    "na nao nas nem no nos o os ou para pela pelo por porque quando que quem se sem ser seu sua sao "
    "tambem tem um uma voce voces entao bom vamos tipo ";
// Here too folding merges words: ca, sa and in cover the Romanian spellings with a breve or
// circumflex as well as the plain ones.
constexpr const char* kRoWords =
    "tinde exista spune foloseste arata numeste inseamna urmatorul urmatoarea curs capitol exercitiu "
    "exercitii vorbim a acea acest aceasta acestea acum ai al ale am ar are asa au avea ca care cat ce "
    "cel cea cei cele cu cum da dar de deci din dintre dupa ea ei el ele este eu fi fie fost iar il in "
    "intr intre isi la le lui mai mi mult ne nici noi nu o ori pe pentru prin sa sau se si sunt te tot "
    "toti un una unei unui va voi ";
// Entries such as byl and byla need a folding that turns the l with a stroke into a plain l.
// Unicode does not decompose that letter, so removing combining marks alone would not make them
// match.
constexpr const char* kPlWords =
    "daje istnieje mowi pokazuje oznacza nastepny wyklad rozdzial zadanie zadania mowimy a aby ale "
    "bardzo bez by byc byl byla bylo byly co czy dla do gdy go i ich ile im jak jako je jego jej jest "
    "jestem jeszcze jesli juz ktora ktore ktory lub ma mamy mi mnie moze my na nad nam nas nie niz o od "
    "oraz po pod przez przy sa sie so ta tak takze tam te tego tej ten to tu ty w we wiec z za ze zeby "
    "no dobrze teraz czyli ";
// Umlauts are folded to the bare vowel, as in fur and uber, not to the spellings with an added e.
// The entry heisst counts on the sharp s being folded to ss.
constexpr const char* kDeWords =
    "gilt gibt heisst zeigt nennt bedeutet braucht nachste vorlesung kapitel ubung ubungen sprechen aber "
    "alle als also am an auch auf aus bei bin bis bist da dann das dass dem den der des die dies diese "
    "diesem diesen dieser doch du durch ein eine einem einen einer eines er es fur hat haben hatte ich "
    "ihr im in ist ja jetzt kann mit muss nach nicht noch nur oder ohne sehr sein sich sie sind so uber "
    "um und uns unter vom von vor war waren was weil wenn wie wir wird zu zum zur genau gut mal ";

} // namespace

// The table is a function-local static, so it is initialised once even if a worker and another
// thread ask at the same moment, and the reference stays valid for the rest of the program. A list
// of pairs also keeps the languages in the order written here, which a QHash would not promise.
const QList<std::pair<QString, QSet<QString>>>& stopwordsByLanguage()
{
    // Reading the literals as Latin-1 is enough while they hold only ASCII. An accented letter
    // saved as UTF-8 would come out as two or more wrong characters and match nothing. The codes
    // are the ones termConnectors uses too.
    static const QList<std::pair<QString, QSet<QString>>> table{
        {QStringLiteral("it"), parseWordList(QString::fromLatin1(kItWords))},
        {QStringLiteral("en"), parseWordList(QString::fromLatin1(kEnWords))},
        {QStringLiteral("es"), parseWordList(QString::fromLatin1(kEsWords))},
        {QStringLiteral("fr"), parseWordList(QString::fromLatin1(kFrWords))},
        {QStringLiteral("pt"), parseWordList(QString::fromLatin1(kPtWords))},
        {QStringLiteral("ro"), parseWordList(QString::fromLatin1(kRoWords))},
        {QStringLiteral("pl"), parseWordList(QString::fromLatin1(kPlWords))},
        {QStringLiteral("de"), parseWordList(QString::fromLatin1(kDeWords))},
    };
    return table;
}

} // namespace brivane
