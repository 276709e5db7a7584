// The term lists of the fields of work, in one place: the word packs (one
// entry a line: term, then optionally " | " and the mis-hearings a recognizer
// tends to write for it) and the fields offered on the first run.
#include "vocabulary/FieldTerms.h"

namespace FieldTerms {

namespace {
const char* const itServices = R"TERMS(ThreatLocker | thread locker, relocker
SentinelOne | sentinel-1, sentinel 1, sentin one
CrowdStrike
Huntress
Sophos | sofos
Bitdefender | bit defender
Malwarebytes | malware bites
Webroot
ESET
Cylance
Arctic Wolf
Blackpoint
Todyl | todil, toe dil
Mimecast | mime cast
Proofpoint
Avanan | avenan, ava nan
IronScales
KnowBe4
Cisco Umbrella
DNSFilter
Duo Security
IT Glue | IT Blue
Hudu | hoo doo
Liongard | lyangad, lyongerd, lyungad
Passportal | passport all
1Password
Bitwarden | bit warden
Dashlane
ConnectWise | connect wise
ConnectWise Automate
ConnectWise Manage
ScreenConnect | screen connect
Kaseya | kaseia, ka say a
Datto RMM
Datto
NinjaOne | ninja one, ninja 1
N-able | n able
N-central | n central
N-sight
Atera
Syncro
SuperOps | super ops
Autotask
HaloPSA
Veeam | veem, vee am
Acronis
Axcient
Cove Data Protection
StorageCraft | storage craft
Backblaze | back blaze
Unitrends
Druva
Wasabi Cloud Storage
Windows Autopilot
SonicWall | sonic wall
Fortinet | fort net
FortiGate | forty gate, forte gate
Meraki | meh rocky
Ubiquiti
UniFi
WatchGuard
Palo Alto Networks
pfSense | PF sense
Aruba
Cisco
Cisco Meraki
VMware
vSphere | V sphere
ESXi
Hyper-V
Proxmox | prox mocks
Nutanix | new tanix
Citrix
Azure Virtual Desktop
RDP
TeamViewer | team viewer
AnyDesk | any desk
Splashtop | splash top
GoTo Resolve
Entra ID | intra ID
Azure AD
Active Directory
Okta
JumpCloud | jump cloud
Intune
Microsoft 365
Office 365
Exchange Online
SharePoint
OneDrive
Microsoft Teams
Microsoft Defender
Defender for Endpoint
Google Workspace
Dropbox
Egnyte
VPN
DNS
DHCP
SSL
TLS
VLAN
NAT
LAN
WAN
SD-WAN
WAP
SSID
IPsec
firewall
SIEM
EDR
MDR
XDR
SOC
MFA
SSO
BCDR
DMARC
DKIM
SPF
CMMC
SOC 2
NIST
HIPAA
PCI DSS
GDPR
vCIO
vCISO
RMM
PSA
QBR
MSP
MSSP
SLA
RPO
RTO
NOC
Dell
Lenovo
HP
Meraki MDM
Jamf
Kandji
Mosyle
Microsoft Surface
Barracuda Email Protection
ThinkPad
OptiPlex
PowerEdge
Synology
QNAP
Eaton UPS
PDU
Zendesk
Freshdesk
Jira Service Management
ServiceNow
Zammad
Windows 11
Windows Server
macOS
ChromeOS
Linux
Ubuntu
)TERMS";
const char* const software = R"TERMS(Kubernetes | cuban eats, cubaneats, kubanitz
kubectl | cubechel, cubectil, QBECTL
GitHub
GitLab
Bitbucket
Jenkins
CircleCI
GitHub Actions
Argo CD
Terraform | terra form
Ansible
Helm chart
HashiCorp Packer
Pulumi | pulumy
Docker
Podman
containerd
Bazel
Gradle
Apache Maven
webpack
Vite
esbuild
npm
pnpm
Yarn Berry
PostgreSQL | PostGurSQL, PastResQL, postgreg SQL, postgres SQL
Postgres | postgers, postgaz, postguz, postgas
MySQL | my sequel
SQLite | sequel light
MongoDB | mongo DB
Redis | reddis
Cassandra
DynamoDB
Elasticsearch | elastic search
ClickHouse
Snowflake SQL
Supabase | supa base
Firebase
Kafka
RabbitMQ | rabbit MQ
NATS
Sidekiq
AWS
EC2
S3
AWS Lambda
CloudFront
Azure
GCP
BigQuery
Cloudflare
Vercel | versel
Netlify
Heroku
DigitalOcean
TypeScript
JavaScript
Python
Golang
Kotlin
Swift Package Manager
Rustlang
Java
C#
CMake
Ruby
Elixir
Haskell
Scala
PHP
Node.js | node JS
Deno
Next.js
Vue
React Native
AngularJS
Nuxt
Svelte
Django
Flask-SQLAlchemy
FastAPI
Laravel
Ruby on Rails
Spring Boot
SwiftUI
Tailwind CSS
GraphQL
gRPC
Xcode
VS Code
Vim
Neovim
JetBrains
WebStorm
IntelliJ
PyCharm
Jupyter
Postman
Figma
Datadog | data dog
Sentry.io
Grafana
Prometheus
New Relic
PagerDuty | pager duty
OpenTelemetry
Kibana
OpenAI
LLM
PyTorch | pie torch
TensorFlow
Hugging Face
Ollama | olama
llama.cpp
nginx | engine x
Apache
OAuth
JWT
REST API
HTTP
HTTPS
JSON
YAML
API
SDK
CLI
CI/CD
WebSocket
localhost
WordPress
regex
monorepo
microservices
refactor
linter
async
)TERMS";
const char* const healthcare = R"TERMS(EHR
EMR
HIPAA | HIPPA
ICD-10 | ICD10, ICD 10
CPT
HCPCS | hick picks
DRG
SOAP note
H&P
HPI
ROS
PMH
CBC
CMP
BMP
A1C | A 1 C
TSH
PSA
INR
PT/INR
BUN level
GFR | G F R
eGFR
LDL
HDL
EKG
ECG
EEG
EMG
MRI
CT scan
PET scan
X-ray
DEXA scan
CPAP | see pap, seapap
BiPAP | bi pap, bye pap
IV
ENT
C. diff
PRN
OB-GYN
TID
QID
NPO
DNR
POLST
ICU
NICU
PICU
CVA
PICC line
PACU
SNF
LTAC
PCP
NP
PA-C
RN
LPN
CNA
MD
ABG
CMS
ACO
HMO
PPO
PHI
prior authorization
Epic Systems
Cerner
Meditech | medi tech
athenahealth | athena health
eClinicalWorks | e clinical works
NextGen Healthcare
Allscripts
Practice Fusion
Epic MyChart | epic my chart
Kareo | careo
DrChrono | doctor chrono
Medicare
Medicaid
HbA1c
Tricare
NSAID
ACA
MIPS
MACRA
telehealth
telemedicine
Alzheimer's | alzheimers, altzheimer
Parkinson's | parkinson
ALS
multiple sclerosis
COPD
CHF
SSRI
AFib | a fib
DVT
MRSA
GERD
IBS
IBD
Crohn's disease | crones disease, crohns disease
ulcerative colitis
celiac disease | seliac disease
diabetes mellitus
type 2 diabetes
hypertension
hyperlipidemia | hyper lipidemia
hypothyroidism | hypo thyroidism
hyperthyroidism | hyper thyroidism
Hashimoto's | hashimotos, hashimoto
Graves' disease | graves disease
osteoporosis
osteoarthritis
rheumatoid arthritis
lupus
fibromyalgia | fibro myalgia
psoriasis | sorayasis
eczema | eggzema
asthma | asma
pneumonia | neumonia
bronchitis
sepsis
cellulitis
UTI
pyelonephritis | pylo nephritis
appendicitis
cholecystitis | cole cystitis
pancreatitis
hepatitis C
cirrhosis | sirosis
anemia
sickle cell disease
leukemia | lukemia
lymphoma
melanoma
carcinoma
metastasis
ADHD
autism spectrum disorder
PTSD
OCD
bipolar disorder
schizophrenia | skitsofrenia
major depressive disorder
generalized anxiety disorder
dementia
migraine
epilepsy
neuropathy | nur opathy
sciatica | sighatica
stroke
TIA
myocardial infarction | myocardial infraction
angina
atrial fibrillation | atrial fibralation
tachycardia | tacky cardia
bradycardia | brady cardia
arrhythmia | a rhythmia
COVID-19 | covid 19, covid nineteen
influenza
RSV
atorvastatin | a torva statin, atorvastatine
Lipitor | lipita
rosuvastatin | rosu vastatin
Crestor | crester
simvastatin | sim vastatin
Zocor | zocker
pravastatin | prava statin
metformin | met forman, metforman
Glucophage | glucafage, glucaphage
glipizide | glip a side
glyburide | gly buride
Januvia | janu via, januvea
sitagliptin | sita gliptin
Jardiance | jar diance, jardiants
empagliflozin | empa gliflozin
Farxiga | far zeega, farxega
dapagliflozin | dapa gliflozin
Invokana | in vocana
Ozempic | oh zempic, ozempik
semaglutide | sema glutide, semaglue tide
Wegovy | we go vee, wegovey
Rybelsus | ry belsus
Mounjaro | mount jaro, mounjarro
tirzepatide | tirz epatide
Zepbound | zep bound
Trulicity
dulaglutide | dula glutide
Victoza | victosa
liraglutide | lira glutide
Lantus | lantis
insulin glargine | insulin glarjean
Humalog
insulin lispro | insulin lisp row
Novolog
Tresiba | tra seeba
Levemir | leva mir
lisinopril | lie sin o pril, lysinopril
Zestril | zestrel
losartan | lo sartan, losarten
Cozaar
valsartan | val sartan
Diovan | dio van
amlodipine | am low dipine, amlodapine
Norvasc | nor vasc
diltiazem | dil tiazem
Cardizem | cardi zem
metoprolol | meto prolol, metoprolo
Lopressor | low presser
carvedilol | car veda lol
Coreg
atenolol | a ten o lol
propranolol | pro pranolol
hydrochlorothiazide | hydro chloro thiazide
HCTZ
furosemide | furo semide, furosamide
Lasix
spironolactone | spiro no lactone
warfarin | war farin
Coumadin | coo madin
apixaban | a pix a ban
Eliquis | eliquus, el a quis
rivaroxaban | riva roxaban
Xarelto | zarelto, za relto
clopidogrel | clo pidogrel
Plavix | pla vix
aspirin
heparin | hep a rin
omeprazole | oh mep ra zole, omeprazol
Prilosec | prilasek, prilisuk, prillasek, prylasek
esomeprazole | eso meprazole
Nexium | nexeum
pantoprazole | panto prazole
Protonix | proto nix
famotidine | fa mot a deen
Pepcid | pep sid
ondansetron | on dan setron
Zofran | zo fran
levothyroxine | levo thyroxine, levothyroxin
Synthroid | sin throid
Armour Thyroid
prednisone | pred ni sone, prednizone
Medrol
dexamethasone | dexa methasone
hydrocortisone | hydro cortisone
albuterol | al butterall, albuterall
ProAir | pro air
Ventolin | vento lin
fluticasone | flu tic a zone
Flovent | flow vent
Advair | ad vair
budesonide | bu deso nide
Symbicort | symbi cort
montelukast | monte lukast
Singulair
amoxicillin | a mox a cillin, amoxicilin
Augmentin | aug mentin
azithromycin | a zithro mycin, azithromycine
Zithromax | zithro max
Z-Pak | Z pack, zee pack
doxycycline | doxy cycline, doxycyclin
ciprofloxacin | cipro floxacin
Cipro | sipro
cephalexin | cef a lexin
Keflex | kef lex
clindamycin | clinda mycin
vancomycin | vanco mycin
sulfamethoxazole | sulfa methoxazole
Bactrim
metronidazole | metro nidazole
Flagyl
fluconazole | flu cona zole
Diflucan | die flu can
valacyclovir | vala cyclovir
Valtrex | val trex
acyclovir | a cyclo veer
Paxlovid | packs lovid, paxlovid's
sertraline | ser tra leen, sertralin
Zoloft | zo loft
escitalopram | es cital opram
Lexapro | lexa pro
citalopram | cital opram
Celexa | celexia
fluoxetine | flu oxetine
Prozac | pro zack
venlafaxine | venla faxine
Effexor
duloxetine | du loxetine
Cymbalta | sim balta
bupropion | bu pro pion, bupropian
Wellbutrin | well butrin
trazodone | traza done
alprazolam | al praz olam
Xanax | zanax
lorazepam | lor azepam
Ativan | ativann
clonazepam | clon azepam
Klonopin | clono pin
diazepam | di azepam
Valium | valeum
zolpidem | zol pidem
Ambien
quetiapine | que tiapine
Seroquel | sero quel
aripiprazole | ari piprazole
Abilify
risperidone | risper idone
Risperdal | risper dal
olanzapine | olan zapine
Zyprexa | zy prexa
lithium
lamotrigine | lamo trigine
Lamictal | lamic tal
levetiracetam | leve tiracetam
Keppra | kepra
topiramate | to pira mate
Topamax | topa max
gabapentin | gaba pentin, gabapenton
Neurontin | nur on tin
pregabalin | pre gabalin
Lyrica | lyricka
methylphenidate | methyl phenidate
Ritalin | rita lin
Concerta | con certa
amphetamine
Adderall | adderal, adder all
Vyvanse | vy vance
lisdexamfetamine | lis dex amfetamine
donepezil | do nepezil
Aricept | aris ept
carbidopa-levodopa | carbidopa levodopa
Sinemet | sine met
sumatriptan | suma triptan
Imitrex | im a trex
ibuprofen | ibu profen, ibuprofin
Advil | ad vil
Motrin
naproxen | na proxen
Aleve
acetaminophen | a seat a minophen
Tylenol | tylenal
meloxicam | melox a cam
Mobic
celecoxib | cele coxib
Celebrex | cele brex
diclofenac | di clofenac
tramadol | tram a doll
Ultram
oxycodone | oxy codone
OxyContin | oxy contin
hydrocodone | hydro codone
Norco
morphine
fentanyl | fentanil
buprenorphine | bu prenorphine
Suboxone | sub oxone
naloxone | na loxone
Narcan
naltrexone | nal trexone
cyclobenzaprine | cyclo benzaprine
Flexeril | flex a rill
baclofen | back lofen
methotrexate | metho trexate
hydroxychloroquine | hydroxy chloroquine
Plaquenil | plaque nil
adalimumab | ada lim umab
Humira | hu mira
infliximab | in flix imab
Remicade | remi cade
Dupixent | du pixent
Stelara | stel ara
Skyrizi | sky rizzi
Keytruda | key truda
pembrolizumab | pembro lizumab
Opdivo | op divo
tamoxifen | ta moxifen
letrozole | let ro zole
anastrozole | a nastrozole
finasteride | fin asteride
tamsulosin | tam sulosin
Flomax | flo max
sildenafil | sil denafil
Viagra
tadalafil | ta dalafil
Cialis | see alis
allopurinol | allo purinol
colchicine | col chicine
alendronate | a lendronate
Fosamax | fosa max
estradiol | estra diol
cetirizine | se tira zeen
Zyrtec | zir tec
loratadine | lora tadine
Claritin | clari tin
Allegra
diphenhydramine | di phen hydramine
Benadryl | bena drill
EpiPen | epi pen
epinephrine | epi nephrine
Botox
potassium chloride
magnesium oxide
vitamin D3
ferrous sulfate
cyanocobalamin | cyano cobalamin
folic acid
formulary
contraindication
indication
dosage
titration
milligram
microgram
milliliter
intravenous
intramuscular
subcutaneous
sublingual
transdermal
nebulizer
pharmacokinetics
adverse event
anaphylaxis
diagnosis
differential diagnosis
prognosis
etiology
pathology
comorbidity
acute
chronic
benign
bilateral
unilateral
anterior
posterior
proximal
distal
lateral
medial
palpation
auscultation
edema
erythema
dyspnea
tachypnea
hypoxia
syncope
vertigo
nausea
emesis
hematuria
hemoglobin
hematocrit
platelets
creatinine
bilirubin
triage
discharge summary
progress note
referral
follow-up
vital signs
blood pressure
systolic
diastolic
pulse oximetry
BMI
oncology
cardiology
neurology
nephrology
gastroenterology
endocrinology
pulmonology
dermatology
rheumatology
orthopedics
pediatrics
geriatrics
psychiatry
radiology
anesthesiology
hospice
palliative care
biopsy
laparoscopy
colonoscopy
endoscopy
echocardiogram
angioplasty
catheterization
dialysis
intubation
ventilator
tracheostomy
sutures
incision
post-operative
pre-operative
informed consent
malignant
)TERMS";
const char* const finance = R"TERMS(EBITDA | ebicda
GAAP
IFRS
401(k) | 401k
403(b)
Roth IRA | rothara
SEP IRA | separa, sephira
HSA
FSA
ROI
ROE
EPS
P/E ratio
CAGR
APR
APY
AUM
ETF
REIT
CPA
CFO
CFP
SEC filing
FINRA
IRS
W-2
W-9
1099
1040
K-1
QuickBooks
Xero
NetSuite
Sage Intacct
FreshBooks
Gusto payroll
ADP
Paychex
Bill.com
Expensify
Brex
Ramp card
Bloomberg
Nasdaq
NYSE
S&P 500
Dow Jones
Vanguard
Fidelity Investments
Schwab
fiduciary | fedusiary
accrual
amortization
depreciation
reconciliation
liquidity
receivable
payable
ledger
equity
dividend
annuity
arbitrage
cost of goods sold
FSBO | fizbo, fisbo, fizbow
MLS
HOA
HELOC
lien
appraisal
escrow
)TERMS";
const char* const marketingSales = R"TERMS(CRM
Salesforce
HubSpot
Marketo | makito, markito
Pardot
Mailchimp | mail chimp
Klaviyo | clave io, klavio
Lemlist
Brevo
Outreach.io
Salesloft | sales loft
Gong.io
Apollo.io
ZoomInfo | zoom info
Seamless.AI
Pipedrive | pipe drive
Zoho
Intercom Messenger
Drift chat
Calendly | calendlee
Hootsuite | hoot suite
Sprout Social
Canva
Semrush | sem rush
Ahrefs | a refs, h refs
Moz
Google Analytics
GA4
Google Tag Manager
Looker Studio
Hotjar | hotja, hotjib
Mixpanel | mix panel
Amplitude Analytics
Optimizely
A/B test | AB test, A B test
LinkedIn
Facebook
Instagram
TikTok
YouTube
Pinterest
Reddit
Google Ads
Meta Ads
LinkedIn Ads
AdWords
SEO
SEM
PPC
CPC
CPM
CPA
CTR
CTA
ROAS
ROI
KPI
MQL
SQL
ARR
MRR
LTV
CAC
NPS
churn
funnel
Webflow
Squarespace
Wix
Shopify
WordPress
)TERMS";
} // namespace

const QList<PackText>& packTexts()
{
    static const QList<PackText> texts {
        {"msp", "IT / MSP", "server.rack", itServices},
        {"dev", "Software", "chevron.left.forwardslash.chevron.right", software},
        {"health", "Healthcare", "cross.case", healthcare},
        {"finance", "Finance", "chart.line.uptrend.xyaxis", finance},
        {"marketing", "Marketing & Sales", "megaphone", marketingSales},
    };
    return texts;
}

const QList<Industry>& industries()
{
    static const QList<Industry> table {
        {QStringLiteral("msp"), QStringLiteral("IT / MSP"), QStringLiteral("server.rack"),
            {QStringLiteral("ThreatLocker"), QStringLiteral("SentinelOne"), QStringLiteral("Mimecast"), QStringLiteral("Microsoft 365"), QStringLiteral("IT Glue"), QStringLiteral("Datto"), QStringLiteral("Veeam"), QStringLiteral("Proofpoint"), QStringLiteral("CrowdStrike"), QStringLiteral("PowerShell"), QStringLiteral("Entra ID"), QStringLiteral("SonicWall"), QStringLiteral("Fortinet"), QStringLiteral("Ubiquiti"), QStringLiteral("RDP"), QStringLiteral("VPN"), QStringLiteral("DNS"), QStringLiteral("SSL"), QStringLiteral("SIEM"), QStringLiteral("EDR"), QStringLiteral("MFA"), QStringLiteral("SSO"), QStringLiteral("BCDR"), QStringLiteral("WAP"), QStringLiteral("vCIO"), QStringLiteral("RMM"), QStringLiteral("PSA"), QStringLiteral("QBR")}},
        {QStringLiteral("dev"), QStringLiteral("Software"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
            {QStringLiteral("Kubernetes"), QStringLiteral("PostgreSQL"), QStringLiteral("Redis"), QStringLiteral("GraphQL"), QStringLiteral("TypeScript"), QStringLiteral("Node.js"), QStringLiteral("Docker"), QStringLiteral("Terraform"), QStringLiteral("Kafka"), QStringLiteral("nginx"), QStringLiteral("OAuth"), QStringLiteral("JWT"), QStringLiteral("CI/CD"), QStringLiteral("GitHub"), QStringLiteral("Xcode"), QStringLiteral("SwiftUI")}},
        {QStringLiteral("health"), QStringLiteral("Healthcare"), QStringLiteral("cross.case"),
            {QStringLiteral("EHR"), QStringLiteral("EMR"), QStringLiteral("Epic"), QStringLiteral("Cerner"), QStringLiteral("HIPAA"), QStringLiteral("ICD-10"), QStringLiteral("CPT"), QStringLiteral("telehealth"), QStringLiteral("formulary"), QStringLiteral("contraindication"), QStringLiteral("hypertension"), QStringLiteral("intravenous"), QStringLiteral("milligram"), QStringLiteral("diagnosis"), QStringLiteral("prognosis")}},
        {QStringLiteral("legal"), QStringLiteral("Legal"), QStringLiteral("building.columns"),
            {QStringLiteral("plaintiff"), QStringLiteral("defendant"), QStringLiteral("deposition"), QStringLiteral("subpoena"), QStringLiteral("affidavit"), QStringLiteral("litigation"), QStringLiteral("indemnification"), QStringLiteral("jurisdiction"), QStringLiteral("voir dire"), QStringLiteral("statute"), QStringLiteral("escrow"), QStringLiteral("tort"), QStringLiteral("discovery"), QStringLiteral("LLC")}},
        {QStringLiteral("finance"), QStringLiteral("Finance"), QStringLiteral("chart.line.uptrend.xyaxis"),
            {QStringLiteral("EBITDA"), QStringLiteral("accrual"), QStringLiteral("depreciation"), QStringLiteral("amortization"), QStringLiteral("reconciliation"), QStringLiteral("GAAP"), QStringLiteral("fiduciary"), QStringLiteral("liquidity"), QStringLiteral("ledger"), QStringLiteral("receivable"), QStringLiteral("equity"), QStringLiteral("Roth IRA"), QStringLiteral("401(k)"), QStringLiteral("audit")}},
        {QStringLiteral("realestate"), QStringLiteral("Real Estate"), QStringLiteral("house"),
            {QStringLiteral("escrow"), QStringLiteral("MLS"), QStringLiteral("appraisal"), QStringLiteral("contingency"), QStringLiteral("amortization"), QStringLiteral("HOA"), QStringLiteral("easement"), QStringLiteral("lien"), QStringLiteral("mortgage"), QStringLiteral("listing"), QStringLiteral("zoning"), QStringLiteral("comp"), QStringLiteral("FSBO"), QStringLiteral("closing")}},
        {QStringLiteral("marketing"), QStringLiteral("Marketing & Sales"), QStringLiteral("megaphone"),
            {QStringLiteral("CRM"), QStringLiteral("Salesforce"), QStringLiteral("HubSpot"), QStringLiteral("SEO"), QStringLiteral("SEM"), QStringLiteral("ROI"), QStringLiteral("CTA"), QStringLiteral("funnel"), QStringLiteral("conversion"), QStringLiteral("impressions"), QStringLiteral("KPI"), QStringLiteral("pipeline"), QStringLiteral("churn"), QStringLiteral("A/B test")}},
        {QStringLiteral("education"), QStringLiteral("Education"), QStringLiteral("graduationcap"),
            {QStringLiteral("curriculum"), QStringLiteral("pedagogy"), QStringLiteral("IEP"), QStringLiteral("rubric"), QStringLiteral("formative"), QStringLiteral("summative"), QStringLiteral("Canvas"), QStringLiteral("Blackboard"), QStringLiteral("FERPA"), QStringLiteral("syllabus"), QStringLiteral("cohort"), QStringLiteral("matriculation")}},
        {QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("text.bubble"),
            {}},
    };
    return table;
}

} // namespace FieldTerms
