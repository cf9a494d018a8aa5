// The host's XML vocabulary: the element names, attribute names and
// attribute values (entities) of the documents a node exchanges with the
// host. Each constant is a zero-terminated character array; element names
// are spelt as the constant, attribute names and entities with a lower-case
// first letter (SSLEnabled is "sslEnabled"; ConfigServerName is
// "serverName", as ServerName).
//
// Ownership and thread-safety: constant static data, readable from any
// thread. Errors: none.
#ifndef PEMB_NODES_HELPER_HOSTVOCABULARY_H_
#define PEMB_NODES_HELPER_HOSTVOCABULARY_H_

namespace MorvextCppHelper {

namespace XMLElements {
// Declared with no bound, so sizeof cannot measure these in including files; take lengths with
// strlen or std::string.
extern const char Parameter[];
extern const char ErrorDetail[];
extern const char StatusDetail[];
extern const char Diagnostic[];
extern const char Message[];
extern const char HostInformation[];
extern const char Host[];
extern const char PlatformDetail[];
extern const char VersionDetail[];
extern const char LibraryDetail[];
extern const char ConfigurationDetail[];
extern const char NodeInformation[];
extern const char Node[];
extern const char FileSpace[];
extern const char ModuleInformation[];
extern const char Module[];
extern const char Description[];
extern const char MetadataSettings[];
extern const char SqlGeneration[];
extern const char Properties[];
extern const char Statement[];
extern const char Bindings[];
extern const char Binding[];
extern const char TableParameters[];
extern const char TableParameter[];
extern const char Sql[];
extern const char DataModel[];
extern const char Fields[];
extern const char Field[];
extern const char Values[];
// XMLAttributes also declares Value, and XMLEntities a Range; with using-directives for several of
// these namespaces an unqualified name is ambiguous, so qualify it.
extern const char Value[];
extern const char Range[];
extern const char MissingValues[];
// DisplayLabel is declared in XMLAttributes too.
extern const char DisplayLabel[];
extern const char FieldGroups[];
extern const char FieldGroup[];
extern const char Parameters[];
extern const char KeyedValue[];
extern const char StructuredValue[];
extern const char ListValue[];
extern const char DatabaseConnectionValue[];
extern const char ExecutionRequirements[];
extern const char Cache[];
extern const char Sort[];
extern const char SynchronizedRowProcessing[];
extern const char RequiredInputFields[];
extern const char RequiredInputField[];
extern const char UpdatedOutputFields[];
extern const char UpdatedOutputField[];
extern const char LimitInput[];
extern const char PSM[];
extern const char PsmControlInformation[];
extern const char WorkerConfiguration[];
extern const char PsmMergeInformation[];
extern const char WorkerResults[];
extern const char WorkerResult[];
}  // namespace XMLElements

namespace XMLAttributes {
extern const char Name[];
extern const char Type[];
extern const char Path[];
extern const char Direction[];
extern const char Count[];
extern const char DatasourceName[];
extern const char UserName[];
// Code is declared in XMLEntities too.
extern const char Code[];
extern const char Severity[];
extern const char Source[];
extern const char SubCode[];
extern const char Provider[];
extern const char Version[];
extern const char Language[];
extern const char Platform[];
extern const char Copyright[];
extern const char InstallationPath[];
extern const char Locale[];
extern const char ExternalEncoding[];
extern const char Major[];
extern const char Minor[];
extern const char Release[];
extern const char SSLEnabled[];
extern const char ConfigServerName[];
extern const char MaxParallelism[];
extern const char OsMajor[];
extern const char OsMinor[];
extern const char DiscreteValueRepresentation[];
extern const char FieldName[];
extern const char ColumnName[];
extern const char Context[];
extern const char CatalogName[];
extern const char ServerName[];
extern const char DbmsName[];
extern const char DbmsVersion[];
extern const char DatabaseName[];
extern const char PasswordKey[];
extern const char IsEncrypted[];
extern const char ConnectionType[];
extern const char Password[];
extern const char Value[];
extern const char Storage[];
extern const char DisplayLabel[];
extern const char TreatNullAsMissing[];
extern const char TreatWhitespaceAsMissing[];
extern const char MinValue[];
extern const char MaxValue[];
extern const char FlagValue[];
extern const char MaxStringLength[];
extern const char GroupType[];
extern const char CountedValue[];
extern const char Records[];
extern const char BlockSize[];
extern const char BlockSizeThresholds[];
extern const char ComponentId[];
extern const char ParameterFilePath[];
extern const char DirectoryPath[];
}  // namespace XMLAttributes

namespace XMLEntities {
// Compare an attribute's text with these through std::string's operator==, which compares
// contents; comparing two char pointers compares addresses.
extern const char Unknown[];
// XMLElement's typed getAttribute overloads parse only numbers with sscanf, so text such as these
// entities must be compared as strings.
extern const char True[];
extern const char False[];
extern const char Fatal[];
extern const char Error[];
extern const char Warning[];
extern const char Information[];
extern const char Morvlocal[];
extern const char Morvserver[];
extern const char Morvrun[];
extern const char Morvrtl[];
extern const char Code[];
extern const char Auto[];
extern const char Range[];
extern const char Discrete[];
extern const char Set[];
extern const char OrderedSet[];
extern const char Flag[];
extern const char Typeless[];
extern const char Integer[];
extern const char Real[];
extern const char String[];
extern const char Date[];
extern const char Time[];
extern const char Timestamp[];
extern const char In[];
extern const char Out[];
extern const char Both[];
extern const char None[];
extern const char Partition[];
extern const char DataReader[];
extern const char DataWriter[];
extern const char DataTransformer[];
extern const char ModelApplier[];
extern const char ModelBuilder[];
extern const char DocumentBuilder[];
extern const char Mandatory[];
extern const char Optional[];
}  // namespace XMLEntities

}  // namespace MorvextCppHelper

#endif  // PEMB_NODES_HELPER_HOSTVOCABULARY_H_
